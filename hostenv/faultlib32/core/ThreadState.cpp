// The state of one thread.
#include "hostenv/faultlib32/core/ThreadState.h"

#include <cstring>

namespace faultlib::core {

void ThreadState::Clear() noexcept
{
    std::memset(Block, 0, sizeof(Block));
    LastError = 0;
    ProtocolDepth = 0;
    NoOSNames.clear();
}

}  // namespace faultlib::core
