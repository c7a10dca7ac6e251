// Ctrl-C and SIGTERM for the virtual printer: blocked while it works, let through only inside
// its waits, so that a stop is seen at once and never in the middle of a picture.  POSIX only.
#pragma once

#include <poll.h>
#include <signal.h>

namespace slipview {

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread it starts after:
// called before the virtual printer starts its threads, so that a stop is taken only inside
// the waits of StopSignal, never by a thread that would not tell the waiting one.
void BlockStopSignals();

class StopSignal {
public:
    // Blocks SIGINT and SIGTERM and installs their handler; the previous state comes back with
    // the destructor.
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    bool Stopped() const;
    // poll() that a stop ends: -1 with errno EINTR then.  timeoutMs < 0: no limit.
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) const;

private:
    sigset_t previousMask_;
    sigset_t waitMask_;  // the mask inside Poll: the stop signals let through
    struct sigaction previousInt_;
    struct sigaction previousTerm_;
};

}  // namespace slipview
