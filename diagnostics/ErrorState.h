// A snapshot of the error library's current error, for clean-up code that must not disturb an
// error being handled.  The snapshot also keeps the exception being handled alive until it is
// restored.  It lives where its user puts it (the lock's leave keeps it on the stack): a block
// of the usual size is copied into the snapshot itself, so saving and restoring allocate
// nothing; only a library whose block is larger than kInlineBytes costs one allocation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

namespace diagnostics {

class ErrorStateSnapshot {
public:
    static constexpr std::size_t kInlineBytes = 1024;

    ErrorStateSnapshot() = default;
    ErrorStateSnapshot(const ErrorStateSnapshot&) = delete;
    ErrorStateSnapshot& operator=(const ErrorStateSnapshot&) = delete;

    // The copy of the error information block (ErrorInfoSize() bytes once saved).
    std::uint8_t* Block() { return Large ? Large.get() : Inline.data(); }
    const std::uint8_t* Block() const { return Large ? Large.get() : Inline.data(); }
    std::size_t Size() const { return Length; }
    // Whether SaveErrorState completed.
    bool Saved() const { return Complete; }

    std::exception_ptr Held;  // the exception being handled when the copy was made

private:
    friend void SaveErrorState(ErrorStateSnapshot& snapshot);
    friend void RestoreErrorState(ErrorStateSnapshot& snapshot) noexcept;

    std::array<std::uint8_t, kInlineBytes> Inline;
    std::unique_ptr<std::uint8_t[]> Large;
    std::size_t Length = 0;
    bool Complete = false;
};

// Copies the library's current error into snapshot.  A structured exception of the library
// leaves as a ForeignException, with the snapshot not saved.
void SaveErrorState(ErrorStateSnapshot& snapshot);
// Writes a saved snapshot back into the library's block and drops the held exception; a
// snapshot that was not saved restores nothing.  Raises nothing.
void RestoreErrorState(ErrorStateSnapshot& snapshot) noexcept;

// Saves the state on construction and restores it on destruction.
class PreservedErrorState {
public:
    PreservedErrorState() { SaveErrorState(Snapshot); }
    ~PreservedErrorState() { RestoreErrorState(Snapshot); }
    PreservedErrorState(const PreservedErrorState&) = delete;
    PreservedErrorState& operator=(const PreservedErrorState&) = delete;

private:
    ErrorStateSnapshot Snapshot;
};

}  // namespace diagnostics
