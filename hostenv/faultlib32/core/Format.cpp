// Filling a format with its arguments.
#include "hostenv/faultlib32/core/Format.h"

#include <cstring>

#include "abi/PString.h"

namespace faultlib::core {

namespace {

constexpr std::string_view kNullText = "(null)";
constexpr std::string_view kUnknownTagText = "(?)";

// The length sits in the four bytes just before the first character. memcpy reads it without
// asking for alignment, and the copy goes by count, so zero bytes inside the text are kept.
std::string CountedText(const char* first)
{
    std::int32_t length = 0;
    std::memcpy(&length, first - sizeof(length), sizeof(length));
    // Must come before the cast to size_t, where a negative length would turn huge and pass as
    // kPStringMax.
    if (length <= 0)
        return std::string();
    const std::size_t n = static_cast<std::size_t>(length) < kPStringMax ? static_cast<std::size_t>(length) : kPStringMax;
    return std::string(first, n);
}

// The text of one argument, at most 255 bytes.
std::string FormatArgument(const FmtArg& arg)
{
    switch (arg.Tag) {
    case kFmtTagInt:
        return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(arg.Value)));
    case kFmtTagPString: {
        const auto* text = reinterpret_cast<const std::uint8_t*>(arg.Value);
        return text != nullptr ? LoadPString(text) : std::string(kNullText);
    }
    case kFmtTagCounted: {
        const auto* first = reinterpret_cast<const char*>(arg.Value);
        return first != nullptr ? CountedText(first) : std::string(kNullText);
    }
    default:
        return std::string(kUnknownTagText);
    }
}

}  // namespace

std::string FillFormat(std::string_view format, const FmtArg* args, std::int32_t lastIndex)
{
    // An unusable list becomes count 0, so args is not read at all. A lastIndex of 0 means one
    // argument.
    const std::int32_t count =
        (args != nullptr && lastIndex >= 0 && lastIndex <= kMaxFormatLastIndex) ? lastIndex + 1 : 0;
    std::int32_t next = 0;
    std::string out;
    // The last piece may overshoot, as when 250 bytes are followed by a ten-digit number; the
    // resize after the loop cuts the 260 back to 255.
    for (std::size_t i = 0; i < format.size() && out.size() < kPStringMax; ++i) {
        const char c = format[i];
        const char following = i + 1 < format.size() ? format[i + 1] : '\0';
        if (c != '%' || following == '\0') {
            out += c;
        } else if (following == '%') {
            out += '%';
            ++i;
        } else if ((following == 'd' || following == 's') && next < count) {
            // Argument text goes straight to the output and is not searched for placeholders. With
            // the single argument 5, "%d of %d" gives "5 of %d".
            out += FormatArgument(args[next++]);
            ++i;
        } else {
            // Copies only the '%'; the next pass copies the character after it.
            out += c;
        }
    }
    if (out.size() > kPStringMax)
        out.resize(kPStringMax);
    return out;
}

}  // namespace faultlib::core
