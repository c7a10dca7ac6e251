// Receipt-like print buffers for the formatter benchmark: Cyrillic text in code page 1251,
// double and normal width (ESC '5', ESC '4') and line feeds (ESC 'P').
#pragma once

#include <cstddef>
#include <string>

namespace format_bench {

// A receipt of exactly size bytes.
std::string MakeReceipt(std::size_t size);

}  // namespace format_bench
