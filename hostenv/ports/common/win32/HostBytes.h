// The host's bytes of a Print, looked at before the port driver takes anything: a buffer
// shorter than the length it comes with raises its access violation here, with nothing of the
// port driver's held (no lock, no port), instead of inside the output queue's lock, where the
// skipped destructors would strand the port.  Windows code only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace portdriver::win32 {

// Reads one byte of every page of data[0, length) under a structured-exception guard; a fault
// is raised again, unchanged, to the caller.  Null data or length 0 reads nothing.
void ProbeHostBytes(const std::uint8_t* data, std::size_t length);

}  // namespace portdriver::win32
