// The lines of the error file.
#include "hostenv/faultlib32/core/ErrorLine.h"

namespace faultlib::core {

namespace {

void AppendHex8(std::string& out, std::uint32_t value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "0x";
    // Takes four bits at a time from the top, leading zeros included, so 0x1A2B is written as
    // 0x00001a2b.
    for (int shift = 28; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xFu];
}

void AppendOneLine(std::string& out, std::string_view text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
    // blanked as control characters. Each replaced byte gives one space, so "\r\n" becomes two.
    for (const char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == '\x7f' ? ' ' : c;
}

void AppendHead(std::string& out, std::string_view time, std::uint32_t threadId)
{
    AppendOneLine(out, time);
    out += " thread ";
    AppendHex8(out, threadId);
}

}  // namespace

std::string FormatReportLine(const ReportLine& line)
{
    std::string out;
    out.reserve(64 + line.Text.size() + line.ExceptionText.size());
    AppendHead(out, line.Time, line.ThreadId);
    out += " code ";
    out += std::to_string(line.Code);
    out += ": ";
    AppendOneLine(out, line.Text);
    // Either part is enough: an address without a text prints an empty pair of quotes before it.
    if (!line.ExceptionText.empty() || line.ExceptionAddress != 0) {
        out += " [exception \"";
        AppendOneLine(out, line.ExceptionText);
        out += "\" at ";
        AppendHex8(out, line.ExceptionAddress);
        out += ']';
    }
    if (line.SystemError != 0) {
        out += " [system error ";
        out += std::to_string(line.SystemError);
        out += ']';
    }
    // Added directly, because AppendOneLine would turn the line end into spaces.
    out += kLineEnd;
    return out;
}

std::string FormatNoticeLine(std::string_view time, std::uint32_t threadId, std::string_view notice)
{
    std::string out;
    AppendHead(out, time, threadId);
    out += " faultlib32: ";
    AppendOneLine(out, notice);
    out += kLineEnd;
    return out;
}

}  // namespace faultlib::core
