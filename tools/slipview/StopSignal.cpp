// Stop signals of the virtual printer.  POSIX only.
#include "tools/slipview/StopSignal.h"

#include <cerrno>
#include <ctime>

namespace slipview {

namespace {

// Once set it stays set for the rest of the process, for each StopSignal object.
volatile sig_atomic_t gStopped = 0;

extern "C" void OnStop(int)
{
    gStopped = 1;
}

}  // namespace

void BlockStopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

StopSignal::StopSignal()
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, &previousMask_);
    // The caller may already have blocked both signals through BlockStopSignals, so they are
    // removed explicitly.
    waitMask_ = previousMask_;
    sigdelset(&waitMask_, SIGINT);
    sigdelset(&waitMask_, SIGTERM);
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
}

StopSignal::~StopSignal()
{
    // Handlers go back before the mask, so a stop still pending meets the previous handler once
    // unblocked.
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

bool StopSignal::Stopped() const
{
    return gStopped != 0;
}

int StopSignal::Poll(pollfd* fds, nfds_t count, int timeoutMs) const
{
    // A stop arriving after this check stays pending until ppoll swaps in waitMask_ atomically, so
    // it still ends the wait.
    if (Stopped()) {
        errno = EINTR;
        return -1;
    }
    timespec limit{};
    // 1500 ms becomes 1 s and 500000000 ns; a negative timeout passes nullptr instead.
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    return ppoll(fds, count, timeoutMs < 0 ? nullptr : &limit, &waitMask_);
}

}  // namespace slipview
