// Keeps the calling thread's Windows last error across a scope.  The library opens files and
// uses its TLS slot, which overwrite it, while its caller may still want to read the error
// of its own failed call.  Free of windows.h, whose names (IgnoreError among them) would clash
// with the exports.  Windows code only.
#pragma once

namespace faultlib::dll {

class KeepSystemError {
public:
    KeepSystemError() noexcept;
    ~KeepSystemError();
    KeepSystemError(const KeepSystemError&) = delete;
    KeepSystemError& operator=(const KeepSystemError&) = delete;

private:
    unsigned long saved_;
};

}  // namespace faultlib::dll
