// Touching the host's bytes under a guard.  Windows code only.
#include "hostenv/ports/common/win32/HostBytes.h"

#include "platform/SehGuard.h"

namespace portdriver::win32 {
namespace {

// The page size of Windows on x86: one read per step meets every page of the bytes.
constexpr std::uintptr_t kStep = 4096;

}  // namespace

void ProbeHostBytes(const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr || length == 0)
        return;
    platform::SehRecord fault;
    const bool readable = platform::SehGuarded(
        [data, length] {
            const volatile std::uint8_t* bytes = data;
            for (std::size_t at = 0; at < length; at += kStep)
                static_cast<void>(bytes[at]);
            static_cast<void>(bytes[length - 1]);
        },
        &fault);
    if (!readable)
        platform::RaiseAgain(fault);
}

}  // namespace portdriver::win32
