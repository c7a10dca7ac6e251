// Naming a thread for an attached debugger.
#pragma once

#include <cstdint>

namespace tasks {

// The thread identifier that stands for the calling thread.
constexpr std::uint32_t kCallingThread = 0xFFFFFFFFu;

// Tells an attached debugger the name of a thread (kCallingThread: the calling one), by the
// thread-naming exception that debuggers take and continue.  Without a debugger the exception
// comes back to this function, which swallows it.  name is a zero-terminated string that must
// live as long as the debugger may read it; a null name does nothing.
void NameThreadForDebugger(std::uint32_t threadId, const char* name);

}  // namespace tasks
