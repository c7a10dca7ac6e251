// The device table: printer handles to the devices it owns.  Entry 0 is never used; a new
// device takes the lowest empty entry from 1, and the table grows by 8 entries when all are
// taken.  It never shrinks while the library is loaded.
//
// Any thread or task may use it at any time.  A short lock (held for a look-up or a change of
// an entry, never across a call into a device, a port driver or a host library) guards the
// entries; every call on a device holds a DeviceCall for its duration, so that the device
// outlives the calls in progress on it.  Every call of the driver takes that lock twice, so it
// is an interlocked word (platform/SpinLock.h) rather than a critical section: free, it costs
// no call of the system.  It meets its conditions: nothing under it waits, allocates beyond a
// record of calls or a table entry, or calls anything that could take it again.
// - InitPrinter reserves its entry (Reserve) before the device is made outside the lock, so
//   that a second InitPrinter of the same device number waits for the first instead of opening
//   the port twice; until Fill the entry is no valid handle.
// - Done takes the device out of the table (Close): from then on its handle is invalid for new
//   calls.  It then waits until no other thread has a call in progress on it, and destroys it.
//   A Done from inside a call on the same device on the same thread (a port driver or an
//   information callback calling back into the driver) cannot wait for its own call: the
//   device is destroyed when the last call in progress on it leaves.  Until a closed device is
//   destroyed, an InitPrinter of its device number waits, so that the port is closed before it
//   opens again (one from inside a call on that device answers no handle instead).
// - A call whose thread ends inside it (a task's thread ended by its library, a thread that
//   calls ExitThread from a callback) never leaves: Done, while it waits, looks every
//   kEndedCallSweepMs at the threads of the calls it waits for and drops the calls of those
//   that have ended, so that no dead party keeps a printer from closing.  The calls are kept
//   by the table, not on the callers' stacks, which go with their threads.
// - A handle freed by Done is handed out again; a DeviceCall found before Done keeps working
//   on the device it found, never on the one that later takes the entry.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/TDevice.h"
#include "platform/SpinLock.h"
#include "platform/Threads.h"

namespace driver {

class DeviceCall;

class DeviceTable {
public:
    static constexpr std::int32_t kGrowth = 8;
    // How often a waiting Done asks whether the threads of the calls it waits for have ended.
    static constexpr std::uint32_t kEndedCallSweepMs = 100;

    DeviceTable();
    ~DeviceTable();
    DeviceTable(const DeviceTable&) = delete;
    DeviceTable& operator=(const DeviceTable&) = delete;

    // Read without the lock: for the thread that alone uses the table (start-up, unload, tests).
    std::int32_t LastIndex() const { return static_cast<std::int32_t>(Entries.size()) - 1; }
    std::int32_t Length() const { return static_cast<std::int32_t>(Entries.size()); }
    bool IsOccupied(std::int32_t handle) const;
    TDevice& At(std::int32_t handle) const;

    // The lock's view of LastIndex, for a walk over the handles while other threads work.
    std::int32_t LastIndexNow();
    // True when no device is open, being opened or being closed.
    bool EmptyNow();

    // InitPrinter's look-up.  Found: the handle of the open device of that number.  Reserved:
    // the lowest empty entry from 1 (the table grows when every entry is taken), now held for
    // the device number until Fill or Release.  Busy: another thread is opening that number
    // (ask again later).  OwnOpening: this thread is opening it (a call from inside the open).
    enum class Lookup { Found, Reserved, Busy, OwnOpening };
    Lookup FindOrReserve(std::uint8_t deviceNumber, std::int32_t& handle);
    // Puts the device into its reserved entry: the handle is valid from now on.
    void Fill(std::int32_t handle, std::unique_ptr<TDevice> device);
    // Gives a reserved entry back unused.
    void Release(std::int32_t handle) noexcept;

    // Done's part.  Takes the device of a valid handle out of the table and destroys it.
    // waitForCalls: once the calls in progress on other threads have left (wait runs between
    // the looks); without it (at unload) at once.  A device with a call in progress on the
    // calling thread is destroyed by the last call leaving.
    void Close(std::int32_t handle, bool waitForCalls, void (*wait)());

    // Empties the table to length 0 and gives its memory back (after every device has been
    // closed).
    void Clear();

private:
    friend class DeviceCall;
    struct OpenDevice;
    // A call in progress: the mark of its thread (a token no later thread is given, and what
    // the system is asked about the thread when Done waits for the call).
    using CallRecord = platform::ThreadMark;
    // The lowest empty entry from 1, growing the table when every entry is taken.
    std::int32_t AllocateSlot();
    OpenDevice* Find(std::int32_t handle) const;
    bool HasCalls(OpenDevice& open);
    static bool HasCallOn(const OpenDevice& open, std::uint32_t token);
    // Forgets the calls on the device whose threads have ended.
    void DropCallsOfEndedThreads(OpenDevice& open);
    // Destroys a closed device (outside the lock), then forgets its record.
    void Finish(OpenDevice& open) noexcept;

    std::vector<std::unique_ptr<OpenDevice>> Entries;
    // Devices taken out of the table and not destroyed yet.
    std::vector<std::unique_ptr<OpenDevice>> Closing;
    platform::SpinLock Guard;
};

// A call in progress on the device of a handle: found under the table's lock, valid until it
// leaves, whatever Done does meanwhile.  Costs the caller two short holds of the table's lock
// and the calling thread's mark, none of them a call of the system after the thread's first.
class DeviceCall {
public:
    DeviceCall(DeviceTable& table, std::int32_t handle);
    ~DeviceCall();
    DeviceCall(const DeviceCall&) = delete;
    DeviceCall& operator=(const DeviceCall&) = delete;

    // Whether the handle named an open device.
    explicit operator bool() const { return Open != nullptr; }
    TDevice& Device() const;
    // Whether Done has taken the device out of the table since the call began.
    bool Closed();

private:
    friend class DeviceTable;
    DeviceTable& Table;
    DeviceTable::OpenDevice* Open = nullptr;
    const platform::ThreadMark Mark;  // the calling thread
};

}  // namespace driver
