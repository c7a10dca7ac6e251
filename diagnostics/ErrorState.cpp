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

std::unique_ptr<ErrorStateSnapshot> SaveErrorState()
{
    auto snapshot = std::make_unique<ErrorStateSnapshot>();
    snapshot->Block.resize(static_cast<std::size_t>(ErrorInfoSize()));
    if (const ErrorInfo* info = ErrLib().GetErrorInfoPtr())
        Foreign([&] { std::memcpy(snapshot->Block.data(), info, snapshot->Block.size()); });
    snapshot->Held = std::current_exception();
    // The slot marks that the snapshot holds an exception; the object itself stays in Held.
    SetSlot(snapshot->Block.data(),
            snapshot->Held ? static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(snapshot.get())) : 0u);
    return snapshot;
}

void RestoreErrorState(std::unique_ptr<ErrorStateSnapshot> snapshot) noexcept
{
    if (!snapshot)
        return;
    SetSlot(snapshot->Block.data(), 0);
    // A restore runs in clean-up code: a structured exception of the library (or of a write
    // into its block) is dropped rather than let out of it.
    try {
        if (ErrorInfo* info = ErrLib().GetErrorInfoPtr())
            Foreign([&] { std::memcpy(info, snapshot->Block.data(), snapshot->Block.size()); });
    } catch (...) {
    }
    // Dropping the held exception here ends the snapshot's ownership; a handler still running
    // keeps its own reference.
}

}  // namespace diagnostics
