// The test programs' tree (posix thread model): the runtime glue of DllRuntime.h reduced to its
// interface.  There winpthreads keeps state of its own that no glue can give back, so the test
// and probe libraries built there do without it; the shipped tree links DllRuntimeWin32.cpp.
#include "platform/DllRuntime.h"

namespace platform {

void ReleaseThreadRuntime() noexcept {}

}  // namespace platform
