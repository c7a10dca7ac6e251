// The virtual printer's state, its control file and the wake-ups of its connections.  POSIX only.
#include "tools/slipview/PrinterControl.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace slipview {

namespace {

constexpr auto kStateFileInterval = std::chrono::milliseconds(250);
constexpr std::size_t kStateFileMaxBytes = 256;

}  // namespace

WakePipe::WakePipe()
{
    int fds[2];
    // Both ends are non-blocking: Wake must not stall its caller on a full pipe, and the loop in
    // Drain ends when the pipe is empty.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = fds[0];
        write_ = fds[1];
    }
}

WakePipe::~WakePipe()
{
    if (read_ >= 0)
        close(read_);
    if (write_ >= 0)
        close(write_);
}

void WakePipe::Wake() const
{
    const char byte = 1;
    // A full pipe is woken already.
    [[maybe_unused]] const ssize_t n = write(write_, &byte, 1);
}

// Empties the pipe whole, so several wake-ups since the last look cost one pass of the loop.
void WakePipe::Drain() const
{
    char bytes[64];
    while (read(read_, bytes, sizeof bytes) > 0) {
    }
}

bool PrinterControl::Set(PrinterState state)
{
    // The exchange stores the new state and fetches the old in one step, so of two threads setting
    // the same state only one wakes the connections.
    if (state_.exchange(state) == state)
        return false;
    WakeAll();
    return true;
}

void PrinterControl::Stop()
{
    // The flag is set before the wake-up, so a connection that wakes finds it.
    stopping_.store(true);
    WakeAll();
}

// Only the pointer is kept; the owner must unregister the pipe before destroying it.
void PrinterControl::Register(const WakePipe* pipe)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    pipes_.push_back(pipe);
}

void PrinterControl::Unregister(const WakePipe* pipe)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    pipes_.erase(std::remove(pipes_.begin(), pipes_.end(), pipe), pipes_.end());
}

void PrinterControl::WakeAll()
{
    // The lock is held through the writes, so Unregister cannot return while its pipe is still
    // being written to.
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const WakePipe* pipe : pipes_)
        pipe->Wake();
}

StateFileWatcher::StateFileWatcher(std::string path, PrinterControl& control, SharedNotes& notes)
    : path_(std::move(path)), control_(control), notes_(notes)
{
}

StateFileWatcher::~StateFileWatcher()
{
    if (!thread_.joinable())
        return;
    {
        // Set under the mutex, so the thread cannot miss it between testing ending_ and going to
        // sleep.
        const std::lock_guard<std::mutex> lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void StateFileWatcher::Start()
{
    // The first look runs on the caller's thread, so a state already in the file holds when Start
    // returns.
    Look();
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, kStateFileInterval, [this] { return ending_; })) {
            // Released while the file is read, so that the destructor can set ending_ meanwhile.
            lock.unlock();
            Look();
            lock.lock();
        }
    });
}

void StateFileWatcher::Look()
{
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr)
        return;
    char buffer[kStateFileMaxBytes];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    std::string text(buffer, n);
    // Only new content counts. The same text does not override a state set elsewhere since, and a
    // wrong word is reported once, not every 250 ms.
    if (seenAny_ && text == seen_)
        return;
    seen_ = text;
    seenAny_ = true;
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto begin = std::find_if_not(text.begin(), text.end(), isSpace);
    const std::string word(begin, std::find_if(begin, text.end(), isSpace));
    if (word.empty())
        return;  // being written, or emptied: the state stays
    PrinterState state = PrinterState::Ready;
    if (!ParsePrinterState(word, state)) {
        notes_.Say(path_ + ": \"" + word + "\" is no state; write one of " + PrinterStateNames());
        return;
    }
    if (control_.Set(state))
        notes_.Say(std::string("state: ") + PrinterStateName(state) + " (from " + path_ + ")");
}

}  // namespace slipview
