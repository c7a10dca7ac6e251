// Print buffers for the formatter benchmarks: receipt-like text and dense command sequences.
#pragma once

#include <cstddef>
#include <string>

namespace format_bench {

// A receipt of exactly size bytes: Cyrillic text in code page 1251 in lines of 42 bytes with
// CR LF, double and normal width (ESC '5', ESC '4') around titles and totals, a line feed
// (ESC 'P') every six lines.
std::string MakeReceipt(std::size_t size);

// Dense input of exactly size bytes, a command every 4 bytes: two text bytes (Cyrillic and
// Latin letters), then ESC and a size code that changes the state each time (ESC '5', '4',
// '3', '2' in turn), so that every command is carried out and expands to ESC ! n.
std::string MakeDense(std::size_t size);

}  // namespace format_bench
