// Writes the PrintAllStacks lines to the standard error handle and the debugger.  Windows code
// only.
#pragma once

#include <string>

namespace tasklib32 {

// Writes one line (a line end is added) to the calling process's standard error handle, if it
// has one, and to OutputDebugStringA.
void WriteDiagnosticLine(const std::string& line);

}  // namespace tasklib32
