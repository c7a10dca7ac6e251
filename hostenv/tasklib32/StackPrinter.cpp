// Writes the PrintAllStacks lines.  Windows code only.
#include "hostenv/tasklib32/StackPrinter.h"

#include <windows.h>

namespace tasklib32 {

void WriteDiagnosticLine(const std::string& line)
{
    const std::string text = line + "\n";
    // Looked up at each call, so that a host that redirects standard error is followed.
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    OutputDebugStringA(text.c_str());
}

}  // namespace tasklib32
