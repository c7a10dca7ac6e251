// A test library that imports functions Windows XP lacks.  Built in the tests tree, it keeps
// the linker's default header versions (4.0): cmake/WindowsImportsCheck.cmake must reject it and
// name each fault.
#include <windows.h>

__declspec(dllexport) ULONGLONG ProbeUptime(void)
{
    return GetTickCount64();
}

__declspec(dllexport) BOOL ProbeCancel(HANDLE file)
{
    return CancelIoEx(file, NULL);
}
