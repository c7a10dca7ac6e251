// Looking up a printer's host.  Windows code only.
#include "hostenv/ports/net/win32/Resolver.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/WorkerThread.h"
#include "hostenv/ports/net/win32/TestHooks.h"
#include "hostenv/ports/net/win32/Winsock.h"

namespace netport::win32 {

namespace {

using portdriver::win32::Event;
using portdriver::win32::WorkerThread;

// Turns a host and port into socket addresses in two steps: a numeric parse on the calling thread,
// then, if that fails, a lookup on a worker thread with a limited wait. Lists from both steps go
// through Take, which copies the addresses and frees the system's list. The waiter and the worker
// share one NameLookup, whose done_ event marks the moment from which error_ and found_ may be
// read.
addrinfo Hints(int flags)
{
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = flags;
    return hints;
}

// Copies the system's list and frees it.
Resolution Take(addrinfo* found)
{
    Resolution resolution;
    for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
        // An address longer than sockaddr_storage would overrun the copy below, so it is skipped
        // like an empty one.
        if (at->ai_addr == nullptr || at->ai_addrlen == 0 || at->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress address;
        std::memset(&address.Storage, 0, sizeof(address.Storage));
        std::memcpy(&address.Storage, at->ai_addr, at->ai_addrlen);
        address.Length = static_cast<int>(at->ai_addrlen);
        address.Family = at->ai_family;
        resolution.Addresses.push_back(address);
    }
    freeaddrinfo(found);
    // A list without one usable entry counts as a failure, so a result of Take with Failure None
    // holds at least one address.
    if (resolution.Addresses.empty()) {
        resolution.Failure = ConnectFailure::NotResolved;
        resolution.Error = WSAHOST_NOT_FOUND;
    }
    return resolution;
}

// The look-ups of names whose threads are under way: at most kMaxNameLookups, so that a
// resolver that hangs holds that many threads, however many opens ask.  A thread gives its
// slot back when its look-up has ended, whether an open still waits for it or not.
std::atomic<std::uint32_t> gLookupsUnderWay{0};

bool TakeLookupSlot() noexcept
{
    if (gLookupsUnderWay.fetch_add(1) < kMaxNameLookups)
        return true;
    gLookupsUnderWay.fetch_sub(1);
    return false;
}

void GiveLookupSlot() noexcept { gLookupsUnderWay.fetch_sub(1); }

// One lookup of a name, shared by the open that waits for it and the thread that makes it:
// whichever lets it go last frees it.
class NameLookup {
public:
    NameLookup(std::string host, std::string service) : host_(std::move(host)), service_(std::move(service)) {}
    ~NameLookup()
    {
        // Still set only when nobody took the result, as after a wait that timed out. The list is
        // freed before winsock_ is destroyed, since members go after the destructor's body.
        if (found_ != nullptr)
            freeaddrinfo(found_);
    }
    NameLookup(const NameLookup&) = delete;
    NameLookup& operator=(const NameLookup&) = delete;

    bool Start(const std::shared_ptr<NameLookup>& self)
    {
        if (!done_.Valid() || !winsock_.Valid())
            return false;
        // The lambda holds its own shared_ptr, so the object outlives a caller that stopped
        // waiting while getaddrinfo still runs.
        return thread_.Start([self] { self->Run(); });
    }

    // False when the time ran out first.
    bool Wait(DWORD timeoutMs) const noexcept { return WaitForSingleObject(done_.Get(), timeoutMs) == WAIT_OBJECT_0; }

    // After a Wait that answered true.
    Resolution Result()
    {
        if (error_ != 0) {
            Resolution resolution;
            resolution.Failure = ConnectFailure::NotResolved;
            resolution.Error = static_cast<DWORD>(error_);
            return resolution;
        }
        addrinfo* found = found_;
        // Take frees the list, so found_ is cleared first; otherwise the destructor would free it
        // a second time.
        found_ = nullptr;
        return Take(found);
    }

private:
    // On the look-up's thread, which holds a slot (TakeLookupSlot) and gives it back.
    void Run()
    {
#ifdef NETPORT_TEST_HOOKS
        testhooks::DelayBy("NETPORT_TEST_RESOLVER_DELAY_MS");  // a resolver that hangs
#endif
        const addrinfo hints = Hints(0);
        error_ = getaddrinfo(host_.c_str(), service_.c_str(), &hints, &found_);
        done_.Set();
        GiveLookupSlot();
    }

    WinsockSession winsock_;  // the thread may outlive the port that asked
    std::string host_;
    std::string service_;
    addrinfo* found_ = nullptr;
    int error_ = 0;
    Event done_{Event::Kind::Manual};
    WorkerThread thread_;
};

Resolution NoResources()
{
    Resolution resolution;
    resolution.Failure = ConnectFailure::NoResources;
    resolution.Error = ERROR_NOT_ENOUGH_MEMORY;
    return resolution;
}

}  // namespace

Resolution Resolve(const Address& target, DWORD timeoutMs)
{
    const std::string service = std::to_string(target.Port);
    const addrinfo numeric = Hints(AI_NUMERICHOST);
    addrinfo* found = nullptr;
    if (getaddrinfo(target.Host.c_str(), service.c_str(), &numeric, &found) == 0)
        return Take(found);

    if (!TakeLookupSlot()) {
        Resolution resolution;
        resolution.Failure = ConnectFailure::ResolverBusy;
        return resolution;
    }
    std::shared_ptr<NameLookup> lookup;
    try {
        lookup = std::make_shared<NameLookup>(target.Host, service);
    } catch (const std::bad_alloc&) {
        GiveLookupSlot();
        return NoResources();
    }
    if (!lookup->Start(lookup)) {
        GiveLookupSlot();
        return NoResources();
    }
    if (!lookup->Wait(timeoutMs)) {
        Resolution resolution;
        resolution.Failure = ConnectFailure::NotResolved;
        resolution.Error = WSAETIMEDOUT;
        return resolution;
    }
    return lookup->Result();
}

}  // namespace netport::win32
