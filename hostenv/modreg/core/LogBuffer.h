// Log lines into a caller's buffer, for ModregGetLogLines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modreg {

// Writes lines (oldest first) as one cstr into buffer of size bytes, each line followed by
// '\n'.  Whole lines only: when they do not all fit, the oldest are left out.  Answers the
// lines written; with a null buffer or size below 1 nothing is written and 0 answered.
std::int32_t WriteLogLines(const std::vector<std::string>& lines, char* buffer, std::int32_t size);

}  // namespace modreg
