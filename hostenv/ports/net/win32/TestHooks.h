// The tests' hooks of NETPORT.DLL's parts, compiled only into netporthooks.dll of the tests tree
// (NETPORT_TEST_HOOKS): never into the shipped NETPORT.DLL.  Windows code only.
#pragma once

#ifdef NETPORT_TEST_HOOKS

#include <windows.h>

#include <cstdlib>

namespace netport::win32::testhooks {

// Waits as many milliseconds as the environment variable says (none when it is not set).
inline void DelayBy(const char* variable)
{
    char text[16] = {};
    if (GetEnvironmentVariableA(variable, text, sizeof(text)) != 0)
        Sleep(static_cast<DWORD>(std::strtoul(text, nullptr, 10)));
}

}  // namespace netport::win32::testhooks

#endif
