// The state the virtual printer reports (--state), changed while it runs through a control file
// (--state-file), and the wake-ups that tell each connection of a change or of the stop.
// POSIX only.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/slipview/SharedOutputs.h"
#include "tools/slipview/StatusAnswers.h"

namespace slipview {

// A pipe that one thread waits on (in poll) and others write a byte into to wake it.
class WakePipe {
public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool Ok() const { return read_ >= 0; }
    int Descriptor() const { return read_; }
    void Wake() const;
    // Empties the pipe after a wake-up.
    void Drain() const;

private:
    int read_ = -1;
    int write_ = -1;
};

class PrinterControl {
public:
    explicit PrinterControl(PrinterState initial) : state_(initial) {}

    PrinterState State() const { return state_.load(); }
    // Sets the state and wakes every registered pipe when it changed; answers whether it did.
    bool Set(PrinterState state);
    // Asks every registered pipe's thread to end.
    void Stop();
    bool Stopping() const { return stopping_.load(); }

    void Register(const WakePipe* pipe);
    void Unregister(const WakePipe* pipe);

private:
    void WakeAll();

    std::atomic<PrinterState> state_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<const WakePipe*> pipes_;
};

// Looks at the control file four times a second: when what it holds changes, its first word
// (a state name) becomes the state.  A file that is not there changes nothing; a word that is
// no state is noted once and changes nothing.
class StateFileWatcher {
public:
    StateFileWatcher(std::string path, PrinterControl& control, SharedNotes& notes);
    ~StateFileWatcher();
    StateFileWatcher(const StateFileWatcher&) = delete;
    StateFileWatcher& operator=(const StateFileWatcher&) = delete;

    // Reads the file now (before the printer takes connections), then watches it.
    void Start();

private:
    void Look();

    std::string path_;
    PrinterControl& control_;
    SharedNotes& notes_;
    std::string seen_;
    bool seenAny_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    std::thread thread_;
};

}  // namespace slipview
