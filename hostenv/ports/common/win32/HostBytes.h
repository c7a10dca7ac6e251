// The host's bytes of a Print, copied into the port driver's own buffer before the port driver
// takes anything: a buffer shorter than the length it comes with, or one that loses its pages
// while the Print runs, raises its access violation here, with nothing of the port driver's
// held (no lock, no port), instead of inside the output queue's locks, where the skipped
// destructors would strand the port.  Windows code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace portdriver::win32 {

// Copies data[0, length) into `into` under a structured-exception guard; a fault empties
// `into` (its memory given back) and is raised again, unchanged, to the caller.  Null data or
// length 0 copies nothing.  Throws std::bad_alloc when the copy's memory cannot be had.
void CopyHostBytes(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& into);

}  // namespace portdriver::win32
