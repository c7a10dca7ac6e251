// Native builds: a task library in which no task exists, so every thread is independent.
// Tests install a scripted library instead.
#include "tasks/TaskLibrary.h"

namespace tasks {
namespace {

std::int32_t SP_STDCALL NoTask() { return 0; }
TaskInfo* SP_STDCALL NoInfo(std::int32_t) { return nullptr; }
Bool8 SP_STDCALL NoSignal(std::int32_t, SignalRec*, std::int32_t) { return 0; }
Bool8 SP_STDCALL NotDelivered(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
void SP_STDCALL NothingRemoved(const std::int32_t*, std::int32_t) {}
std::uint32_t SP_STDCALL NoSleepTime() { return 0; }
void* SP_STDCALL NoHandle() { return nullptr; }
Bool8 SP_STDCALL Off() { return 0; }
void SP_STDCALL NoStacks() {}

const TaskLibraryApi kNull = {NoTask,      NoInfo,   NoSignal, NotDelivered, NothingRemoved, NoSleepTime,
                              NoHandle,    Off,      Off,      NoStacks,     nullptr};

}  // namespace

const TaskLibraryApi& DefaultTaskLibrary() { return kNull; }

void LookUpOptionalTaskFunctions() {}

}  // namespace tasks
