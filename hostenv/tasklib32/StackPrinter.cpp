// Writes the PrintAllStacks lines.  Windows code only.
#include "hostenv/tasklib32/StackPrinter.h"

#include <windows.h>

#include <cstdint>

#include "hostenv/common/LostLines.h"
#include "hostenv/common/win32/SystemErrorText.h"
#include "hostenv/tasklib32/Win32Objects.h"

namespace tasklib32 {
namespace {

// The lines standard error did not take, under their own section.
CriticalSection gLostSection;
hostenv::LostLines gLostLines;

// Writes all of text: "" when the handle took it, else the system's reason why not.
std::string WriteAll(HANDLE handle, const std::string& text)
{
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(size), &written, nullptr))
            return hostenv::win32::SystemErrorText(GetLastError());
        if (written == 0)
            return hostenv::win32::SystemErrorText(ERROR_DISK_FULL);
        data += written;
        size -= written;
    }
    return std::string();
}

}  // namespace

void WriteDiagnosticLine(const std::string& line)
{
    const std::string text = line + "\n";
    // Looked up at each call, so that a host that redirects standard error is followed.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        std::string note;
        {
            const HeldSection hold(gLostSection);
            const std::uint32_t told = gLostLines.Count();
            const std::string reason = WriteAll(error, (told > 0 ? gLostLines.Notice() + "\n" : std::string()) + text);
            if (reason.empty())
                gLostLines.Told(told);
            else
                note = gLostLines.Lost("standard error", reason);
        }
        if (!note.empty())
            OutputDebugStringA(("tasklib32: " + note + "\n").c_str());
    }
    OutputDebugStringA(text.c_str());
}

}  // namespace tasklib32
