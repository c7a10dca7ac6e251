// A snapshot of the error library's current error, for clean-up code that must not disturb an
// error being handled.  The snapshot also keeps the exception being handled alive until it is
// restored.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace diagnostics {

class ErrorStateSnapshot {
public:
    std::vector<std::uint8_t> Block;   // copy of the error information block
    std::exception_ptr Held;           // the exception being handled when the copy was made
};

std::unique_ptr<ErrorStateSnapshot> SaveErrorState();
void RestoreErrorState(std::unique_ptr<ErrorStateSnapshot> snapshot) noexcept;

// Saves the state on construction and restores it on destruction.
class PreservedErrorState {
public:
    PreservedErrorState() : Snapshot(SaveErrorState()) {}
    ~PreservedErrorState() { RestoreErrorState(std::move(Snapshot)); }
    PreservedErrorState(const PreservedErrorState&) = delete;
    PreservedErrorState& operator=(const PreservedErrorState&) = delete;

private:
    std::unique_ptr<ErrorStateSnapshot> Snapshot;
};

}  // namespace diagnostics
