// Copying the host's bytes under a guard.  Windows code only.
#include "hostenv/ports/common/win32/HostBytes.h"

#include <cstring>

#include "platform/SehGuard.h"

namespace portdriver::win32 {

void CopyHostBytes(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& into)
{
    into.clear();
    if (data == nullptr || length == 0)
        return;
    into.resize(length);
    platform::SehRecord fault;
    std::uint8_t* const copy = into.data();
    const bool readable = platform::SehGuarded([data, length, copy] { std::memcpy(copy, data, length); }, &fault);
    if (!readable) {
        // The raise skips the caller's destructors: nothing of the copy may be left to them.
        std::vector<std::uint8_t>().swap(into);
        platform::RaiseAgain(fault);
    }
}

}  // namespace portdriver::win32
