// Filling a report's format with its arguments.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "abi/faultlib32.h"

namespace faultlib::core {

// The largest lastIndex taken as a real argument list; beyond it the list counts as missing.
constexpr std::int32_t kMaxFormatLastIndex = 255;

// Answers format with "%d" and "%s" replaced by args[0..lastIndex] in order, and "%%" by "%".
// Each placeholder takes the next argument and prints it as its tag says, whichever of the two
// letters it is: tag 0 as a signed decimal, tag 4 the pstr it points to, tag 11 the counted
// string it points to; a null pointer prints "(null)", an unknown tag "(?)".  A placeholder
// left without an argument, and any other "%" sequence, stays as written.  A null args, a
// negative lastIndex or one above kMaxFormatLastIndex means no arguments.  The answer is cut
// to 255 bytes.
std::string FillFormat(std::string_view format, const FmtArg* args, std::int32_t lastIndex);

}  // namespace faultlib::core
