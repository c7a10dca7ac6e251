// Writes the PrintAllStacks lines to the standard error handle and the debugger.  Windows code
// only.
#pragma once

#include <string>

namespace tasklib32 {

// Writes one line (a line end is added) to the calling process's standard error handle, if it
// has one, and to OutputDebugStringA.  A line standard error does not take is counted, the
// system's reason said once to the debugger, and the next line that gets through comes after
// a line telling how many were lost.
void WriteDiagnosticLine(const std::string& line);

}  // namespace tasklib32
