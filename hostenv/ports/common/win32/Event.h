// An event object with its handle.  Windows code only.
#pragma once

#include <windows.h>

#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {

// An event object: manual-reset (stays set until reset) or auto-reset (wakes one wait).
class Event {
public:
    enum class Kind { Manual, Auto };
    explicit Event(Kind kind) noexcept : handle_(CreateEventW(nullptr, kind == Kind::Manual, FALSE, nullptr)) {}

    bool Valid() const noexcept { return static_cast<bool>(handle_); }
    HANDLE Get() const noexcept { return handle_.Get(); }
    void Set() const noexcept { SetEvent(handle_.Get()); }
    void Reset() const noexcept { ResetEvent(handle_.Get()); }

private:
    KernelHandle handle_;
};

}  // namespace portdriver::win32
