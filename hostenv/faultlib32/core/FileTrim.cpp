// Where the kept part of a trimmed error file begins.
#include "hostenv/faultlib32/core/FileTrim.h"

namespace faultlib::core {

std::string_view FromFirstLineStart(std::string_view tail) noexcept
{
    const std::size_t end = tail.find('\n');
    return end == std::string_view::npos ? std::string_view() : tail.substr(end + 1);
}

}  // namespace faultlib::core
