// Threads and the objects they own, behind plain functions with the Windows meaning of
// handles, results and time-outs: owned mutexes and the wait for handles, thread tokens and
// marks.  ThreadsWin32.cpp calls the system; ThreadsPosix.cpp gives native builds owned
// recursive mutexes and waits on them, enough for the lock's tests, with the system's rule that
// a mutex whose owner thread ends is abandoned.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

using Handle = void*;

constexpr std::uint32_t kWaitObject0 = 0;
constexpr std::uint32_t kWaitAbandoned0 = 128;
constexpr std::uint32_t kWaitTimeout = 258;
constexpr std::uint32_t kWaitFailed = 0xFFFFFFFFu;
constexpr std::int32_t kInfinite = -1;

// An unnamed mutex that the calling thread owns from the start; null on failure.
Handle CreateOwnedMutex();
// Releases one ownership level; false when the calling thread does not own the mutex.
bool ReleaseMutex(Handle mutex);
// Closes the mutex's handle; null is ignored.
void CloseMutex(Handle mutex);
// Waits for any one of count handles (count 1 to 64); the result codes above.
std::uint32_t WaitForAny(std::uint32_t count, const Handle* handles, std::int32_t timeout);
// A number that names the calling thread while it runs and that no other thread of the process
// is given afterwards (the system hands an ended thread's identifier to new threads), for as
// long as fewer than 2^32 - 1 threads have asked; never 0.  The first call on a thread takes
// the next number; no call makes a system call.
std::uint32_t CurrentThreadToken();

// The calling thread as another thread can ask the system about it later: its token, its
// identifier and a stamp of its start (the low 32 bits of its creation time, never 0; 0 when
// the system does not tell).  The stamp is asked of the system once per thread, on its first
// call of CurrentThreadToken or CurrentThreadMark; later calls make no system call.
struct ThreadMark {
    std::uint32_t Token;
    std::uint32_t Id;
    std::uint32_t Started;
};
ThreadMark CurrentThreadMark();
// True when the thread of a mark has ended: there is no thread of that identifier, it has
// ended, or the thread of that identifier started at another time (the system gave the ended
// thread's identifier to a new one; not asked when the stamp is 0).  A thread that cannot be
// asked counts as running.  Makes system calls; native builds answer false.
bool ThreadHasEnded(const ThreadMark& mark);

// For a party that waits for other threads' work recorded by their marks (a Done for the calls
// on its printer, an unregistration for the deliveries to its device): the marks of those
// threads that have ended, of the ones given (asks the system for each, so call it with no lock
// held), and the removal of one mark the same as each of them from the record that is kept.
std::vector<ThreadMark> EndedThreads(std::vector<ThreadMark> marks);
void RemoveMarks(std::vector<ThreadMark>& kept, const std::vector<ThreadMark>& ended);

#ifndef _WIN32
// Native builds, for tests: from now on CurrentThreadId (Platform.h) answers id on the calling
// thread, as a thread would to which the system gave an ended thread's identifier.
void PretendThreadId(std::uint32_t id);
#endif

}  // namespace platform
