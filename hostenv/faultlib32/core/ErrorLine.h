// The lines of the error file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace faultlib::core {

// Ends every line of the error file.
constexpr std::string_view kLineEnd = "\r\n";

// What one line about a processed report shows.
struct ReportLine {
    std::string_view Time;           // "YYYY-MM-DD hh:mm:ss.mmm"
    std::uint32_t ThreadId = 0;
    std::int32_t Code = 0;
    std::string_view Text;           // finished text
    std::string_view ExceptionText;  // "" when the report names no exception
    std::uint32_t ExceptionAddress = 0;
    std::uint32_t SystemError = 0;   // 0: none
};

// `<time> thread 0x<8 hex> code <code>: <text>`, then ` [exception "<text>" at 0x<8 hex>]` when
// the exception text is not empty or its address is not 0, then ` [system error <n>]` when the
// system error is not 0, then kLineEnd.  Control characters in the texts become spaces so that
// one report stays one line.
std::string FormatReportLine(const ReportLine& line);

// `<time> thread 0x<8 hex> faultlib32: <notice>` and kLineEnd: what the library says about
// itself (for example skipped settings lines).
std::string FormatNoticeLine(std::string_view time, std::uint32_t threadId, std::string_view notice);

}  // namespace faultlib::core
