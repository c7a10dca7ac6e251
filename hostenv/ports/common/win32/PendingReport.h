// A report worked out while a port is held and made once it is let go: should the error
// library raise a structured exception out of the report, no destructor of the port driver's
// is skipped, so the port (its handle, its threads, its table entry) is never stranded.  The
// text is kept in place, cut to what a report carries, so that the raise leaks nothing either.
// Windows code only, header-only.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "abi/PString.h"
#include "hostenv/ports/common/win32/FailureReport.h"

namespace portdriver::win32 {

class PendingReport {
public:
    // The report to make; replaces an earlier one.
    void Set(std::int32_t code, std::string_view text, std::uint32_t systemError) noexcept
    {
        set_ = true;
        code_ = code;
        systemError_ = systemError;
        length_ = std::min(text.size(), text_.size());
        std::copy_n(text.data(), length_, text_.data());
    }
    void SetWriteFailure(std::string_view text, std::uint32_t systemError) noexcept
    {
        Set(kWriteFailedCode, text, systemError);
    }
    // The report set, if one was.
    bool IsSet() const noexcept { return set_; }
    std::string_view Text() const noexcept { return std::string_view(text_.data(), length_); }
    std::uint32_t SystemError() const noexcept { return systemError_; }
    // Makes the report, if one was set; call it with nothing of the port held.
    void Make() noexcept
    {
        if (set_)
            ReportToErrorLibrary(code_, std::string_view(text_.data(), length_), systemError_);
        set_ = false;
    }

private:
    bool set_ = false;
    std::int32_t code_ = 0;
    std::uint32_t systemError_ = 0;
    std::array<char, kPStringMax> text_{};
    std::size_t length_ = 0;
};

}  // namespace portdriver::win32
