// The output side of an open port: the queue, the writer thread that drains it into the port's
// device, and what the writes showed (time-out, failure).  Windows code only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "hostenv/ports/common/core/OutputQueue.h"
#include "hostenv/ports/common/core/OutputTiming.h"
#include "hostenv/ports/common/win32/ConditionVariable.h"
#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/common/win32/OutputDevice.h"
#include "hostenv/ports/common/win32/WorkerThread.h"

namespace portdriver::win32 {

// What became of the bytes of one Print.
struct QueueOutcome {
    enum class Kind { Queued, Failed, QueueFull };
    Kind What = Kind::Queued;
    DWORD SystemError = 0;   // Failed: the error of the write that failed
    std::size_t NotSent = 0; // Failed, QueueFull: bytes of this call that will not be sent
    std::size_t Lost = 0;    // Failed, the first call told of a failure: bytes of earlier calls it dropped
};

// What a stop left undone: bytes that never went out, and a failed write that no Print has
// reported yet (it happened after the last one).
struct StopOutcome {
    std::size_t Dropped = 0;
    bool UnreportedFailure = false;
    DWORD SystemError = 0;
    std::size_t Lost = 0;  // UnreportedFailure: the bytes that failure dropped
};

// What the send at process exit did.
struct ExitOutcome {
    bool Reached = false;  // the queue could be looked at (else it was left as it was)
    std::size_t Sent = 0;
    std::size_t Left = 0;  // Reached: bytes that did not go out
};

// The channel's state at one moment.
struct OutputState {
    std::size_t Pending = 0;
    bool TimedOut = false;
    bool Failed = false;
    DWORD Failure = 0;  // Failed: the system error
};

class OutputChannel {
public:
    static constexpr std::size_t kCapacity = 1024 * 1024;

    OutputChannel(OutputDevice& device, const WriteTiming& timing);
    OutputChannel(const OutputChannel&) = delete;
    OutputChannel& operator=(const OutputChannel&) = delete;

    bool Valid() const noexcept;
    // Starts the writer; keepAlive (the port) is held by the thread while it runs.
    bool Start(std::shared_ptr<void> keepAlive);

    // Queues bytes for the writer.  After a failed write the channel stays failed until
    // Recover: nothing more is queued and every call answers Failed.  While the queue is full
    // the call waits for room; when none comes for the write time-out's constant part, what
    // does not fit is answered QueueFull.
    QueueOutcome Queue(const std::uint8_t* data, std::size_t length);
    // Bytes queued and not yet sent, the chunk being written included.
    std::size_t Pending();
    // A write timed out and output has not gone on since (a full write, a clear or a restart
    // ends it).
    bool TimedOut();
    bool Failed();
    OutputState State();
    // Drops every pending byte, also those the device still holds, and ends the time-out
    // state.
    void Clear();
    // Ends the time-out state and lets the writer try again at once.
    void Restart();
    // Waits while output still moves: until the queue is empty, a write fails, or no byte has
    // gone out for a chunk's write time-out (a line that stalls and goes on again is waited
    // for as long as it keeps moving).
    void Drain();
    // Stops the writer (a write under way is cancelled) and waits for it.  Pending bytes are
    // dropped; answers what was left undone.
    StopOutcome Stop();

    // At process exit, on the exiting thread, from the DLL's detach (the loader lock held, every
    // other thread ended, the writer perhaps in the middle of a write): sends what the queue
    // still holds as Close's drain would, by the same rule: for as long as output moves, until
    // the queue is empty, a write fails, or a whole chunk's write time-out passes without a
    // byte going out.  It creates no thread, waits for no other thread but a moment for the
    // writer's end (WorkerThread::EndedWithin), takes no lock that an ended thread may hold
    // (the queue is left alone then), allocates nothing and reports nothing.
    ExitOutcome SendAtExit() noexcept;

    // For a device that can be replaced (a connection made again):
    // The device failed outside a write (error: the system's): as a failed write, the queue is
    // dropped and a write under way is ended.
    void Fail(DWORD error);
    // The channel failed and a Print has been told so.
    bool FailureReported();
    // The device works again: the failed and time-out states end and queued bytes go out.
    // Waits first for a write still under way on the old device (a failure from outside woke
    // it) to end, so that its answer cannot fail the channel again.  Only while Failed.
    void Recover();

private:
    void RunWriter();
    void Finish(const OutputQueue::Chunk& chunk, const OutputDevice::Result& result);
    // With the lock held: the failed state, with the queue dropped.
    void FailLocked(DWORD error);
    // With the lock held: work_ set, if the writer waits for it (a busy writer looks at the
    // queue after its write anyway); purge_ set, if it is not yet.  Each is a system call that
    // is made only when something waits for it.
    void WakeWriter() noexcept;
    void SetPurge() noexcept;

    OutputDevice& device_;
    WriteTiming timing_;
    CriticalSection lock_;
    ConditionVariable changed_;
    OutputQueue queue_;
    Event work_{Event::Kind::Auto};
    Event purge_{Event::Kind::Manual};
    Event stop_{Event::Kind::Manual};
    WorkerThread writer_;
    bool timedOut_ = false;
    bool failed_ = false;
    bool failureReported_ = false;  // a Print has answered the failure
    bool stopping_ = false;
    bool writerIdle_ = false;  // the writer found nothing to write and waits for work_
    bool purgeSet_ = false;  // purge_ is set (the writer resets it with the next chunk)
    bool writing_ = false;  // a chunk is with the device
    OutputQueue::Chunk writingChunk_;  // writing_: that chunk
    DWORD failure_ = 0;
    std::size_t lost_ = 0;  // bytes the failure dropped
};

}  // namespace portdriver::win32
