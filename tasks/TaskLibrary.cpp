// Selection of the task library table.
#include "tasks/TaskLibrary.h"

namespace tasks {
namespace {
const TaskLibraryApi* gInstalled = nullptr;
}

const TaskLibraryApi& TaskLib() { return gInstalled != nullptr ? *gInstalled : DefaultTaskLibrary(); }

void SetTaskLibrary(const TaskLibraryApi* api) { gInstalled = api; }

}  // namespace tasks
