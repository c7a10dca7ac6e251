// Where the kept part of a trimmed error file begins.
#pragma once

#include <string_view>

namespace faultlib::core {

// tail is the end of the file, read from one byte before the part that may be kept.  Answers
// that part from the first line that begins inside it: everything after the first '\n' of
// tail, or nothing when tail holds no '\n' (a single line longer than the kept part).
std::string_view FromFirstLineStart(std::string_view tail) noexcept;

}  // namespace faultlib::core
