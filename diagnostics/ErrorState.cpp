// Saving and restoring the error library's current error.
#include "diagnostics/ErrorState.h"

#include <cstring>

#include "abi/faultlib32.h"
#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"

namespace diagnostics {
namespace {

void SetSlot(std::uint8_t* block, std::uint32_t value)
{
    std::memcpy(block + offsetof(ErrorInfo, InfoExceptionSlot), &value, sizeof value);
}

}  // namespace

void SaveErrorState(ErrorStateSnapshot& snapshot)
{
    snapshot.Complete = false;
    const auto size = static_cast<std::size_t>(ErrorInfoSize());
    snapshot.Large.reset(size > ErrorStateSnapshot::kInlineBytes ? new std::uint8_t[size] : nullptr);
    snapshot.Length = size;
    std::uint8_t* block = snapshot.Block();
    // The library's call and the read of its block in one guarded stretch (nothing of the
    // driver's is held in between).
    const faultlib::Api& library = ErrorLibraryTable();
    bool copied = false;
    Foreign([&] {
        if (const ErrorInfo* info = library.GetErrorInfoPtr()) {
            std::memcpy(block, info, size);
            copied = true;
        }
    });
    if (!copied)
        std::memset(block, 0, size);
    snapshot.Held = std::current_exception();
    // The slot marks that the snapshot holds an exception; the object itself stays in Held.
    SetSlot(block, snapshot.Held ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&snapshot)) : 0u);
    snapshot.Complete = true;
}

void RestoreErrorState(ErrorStateSnapshot& snapshot) noexcept
{
    if (!snapshot.Complete)
        return;
    snapshot.Complete = false;
    std::uint8_t* block = snapshot.Block();
    SetSlot(block, 0);
    // A restore runs in clean-up code: a structured exception of the library (or of a write
    // into its block) is dropped rather than let out of it.
    try {
        const faultlib::Api& library = ErrorLibraryTable();
        Foreign([&] {
            if (ErrorInfo* info = library.GetErrorInfoPtr())
                std::memcpy(info, block, snapshot.Length);
        });
    } catch (...) {
    }
    // Dropping the held exception here ends the snapshot's ownership; a handler still running
    // keeps its own reference.
    snapshot.Held = nullptr;
}

}  // namespace diagnostics
