// The debuggers' thread-naming exception, raised inside a structured-exception guard.
#include "tasks/ThreadNaming.h"

#include <windows.h>

#include "platform/SehGuard.h"

namespace tasks {
namespace {

constexpr DWORD kThreadNameException = 0x406D1388;
constexpr ULONG_PTR kThreadNameInfoType = 0x1000;

}  // namespace

void NameThreadForDebugger(std::uint32_t threadId, const char* name)
{
    if (name == nullptr)
        return;
    // Type, name, thread, flags: the layout debuggers read from the exception's parameters.
    const ULONG_PTR info[4] = {kThreadNameInfoType, reinterpret_cast<ULONG_PTR>(name), threadId, 0};
    platform::SehGuarded([&info] { RaiseException(kThreadNameException, 0, 4, info); }, nullptr);
}

}  // namespace tasks
