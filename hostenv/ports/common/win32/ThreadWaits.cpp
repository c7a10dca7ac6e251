// The registry of the port drivers' waits of one thread for another.  Windows code only.
#include "hostenv/ports/common/win32/ThreadWaits.h"

#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {
namespace {

// More threads than this blocked in the port drivers' waits at once is past any host.
constexpr int kSlots = 128;

struct Edge {
    DWORD Waiter;
    DWORD Awaited;
};

struct Registry {
    CriticalSection Lock;
    Edge Edges[kSlots] = {};
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Inside the registry's lock: the thread that `thread` waits for, 0 when it waits for none.
DWORD AwaitedBy(const Registry& registry, DWORD thread) noexcept
{
    for (const Edge& edge : registry.Edges) {
        if (edge.Waiter == thread)
            return edge.Awaited;
    }
    return 0;
}

}  // namespace

ThreadWait::ThreadWait(DWORD other) noexcept
{
    Registry& registry = TheRegistry();
    const DWORD self = GetCurrentThreadId();
    HeldSection hold(registry.Lock);
    // A thread waits for one other at a time, so the waits form chains: follow other's.
    int steps = 0;
    for (DWORD at = other; at != 0 && steps <= kSlots; at = AwaitedBy(registry, at), ++steps) {
        if (at == self) {
            allowed_ = false;
            return;
        }
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (registry.Edges[slot].Waiter == 0) {
            registry.Edges[slot] = Edge{self, other};
            slot_ = slot;
            return;
        }
    }
}

ThreadWait::~ThreadWait()
{
    if (slot_ < 0)
        return;
    Registry& registry = TheRegistry();
    HeldSection hold(registry.Lock);
    registry.Edges[slot_] = Edge{0, 0};
}

}  // namespace portdriver::win32
