// The entry points: find the device, validate, trace, lock, call, answer.
#include "driver/EntryPoints.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ForeignCall.h"
#include "driver/InfoCallbacks.h"
#include "platform/Platform.h"
#include "tasks/TaskLibrary.h"
#include "tasks/WinWait.h"
#include "tasks/Waits.h"

namespace driver {
namespace {

using diagnostics::FmtArgs;
using diagnostics::kTraceCode;
using diagnostics::ReportErrorFmt;

// Made in static storage and never destroyed by a static destructor: none may close devices at
// process exit, when the port drivers may already be gone.  At unload CloseAll closes every
// device and destroys the table, its lock with it (whose debugging record the system keeps on
// the process heap until the lock is deleted: 32 bytes a load/unload cycle otherwise).
alignas(DeviceTable) unsigned char gTableStorage[sizeof(DeviceTable)];
DeviceTable* gTable = nullptr;

DeviceTable& MakeTable()
{
    if (gTable == nullptr)
        gTable = new (gTableStorage) DeviceTable;
    return *gTable;
}
const DeviceClass* gDeviceClass = nullptr;

// The locked device call: the device's lock is held for the operation and released whether it
// returns or raises.
template <class Operation>
auto LockedDeviceCall(TDevice& device, Operation&& operation) -> decltype(operation(device))
{
    tasks::TaskLockScope scope(device.Lock, tasks::kWaitInTurn);
    return operation(device);
}

// The host's print buffer copied into the formatter's copy room (format::TSimplePrinter::
// PrintCopy) under the foreign-call guard: one guarded copy per call instead of a guard per
// byte.  A buffer that is shorter than the host says raises its access violation here, before
// the formatter reads any of it, and the room and the lock are left as the exception passes.
void CopyFromHost(std::uint8_t* room, const std::uint8_t* data, std::int32_t length)
{
    diagnostics::Foreign([&] { std::memcpy(room, data, static_cast<std::size_t>(length)); });
}

// Whether the call found an open device; reports 3654 for a handle that names none.
bool CallFound(const DeviceCall& call, std::int32_t handle, bool report)
{
    if (!call && report)
        ReportErrorFmt(kIllegalHandleCode, "Illegal printer handle %d", FmtArgs().Int(handle));
    return static_cast<bool>(call);
}

// Idles while the device is Busy; false when the handle names no device, or when Done has
// taken the device out of the table meanwhile.
bool WaitWhileBusy(DeviceCall& call, std::int32_t handle, bool report)
{
    if (!CallFound(call, handle, report))
        return false;
    while (call.Device().Busy) {
        call.Device().ProcessIdle();
        if (call.Closed())
            return false;
    }
    return true;
}

// One step of a wait for another thread's call on a device (Done) or for its open or close
// (InitPrinter).  Only taken when there is something to wait for.  A task waits inside the
// task library, so that the task it waits for can run; while the library forbids switches
// (where every task wait would report 140, once a step) it sleeps like an independent thread.
void WaitForOtherCalls()
{
    constexpr std::int32_t kWaitStep = 1;
    if (tasks::InTrustedThread()) {
        const tasks::TaskLibrary lib = tasks::TaskLib();
        if (!lib.GetNoSwitchMode() || lib.IsInitializeFinalize()) {
            SignalRec record{};
            lib.WaitSignal(tasks::kNeverSentSignal, &record, kWaitStep);
            return;
        }
    }
    platform::Sleep(kWaitStep);
}

// InitPrinter's reserved entry: given back unless the open device fills it, also when the
// device's construction raises.
class Reservation {
public:
    Reservation(DeviceTable& table, std::int32_t handle) : Table(table), Handle(handle) {}
    ~Reservation()
    {
        if (!Filled)
            Table.Release(Handle);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    void Fill(std::unique_ptr<TDevice> device)
    {
        Table.Fill(Handle, std::move(device));
        Filled = true;
    }

private:
    DeviceTable& Table;
    const std::int32_t Handle;
    bool Filled = false;
};

}  // namespace

void InitEntryPoints()
{
    // The C++ runtime is ready for several threads from the start; nothing to switch.
    RegisterInfoCallback(DriverInfoCallback);
    MakeTable();
}

void CloseAll()
{
    if (gTable == nullptr)
        return;
    for (std::int32_t handle = 1; handle <= gTable->LastIndex(); ++handle)
        gTable->Close(handle, false, nullptr);
    gTable->Clear();
    gTable->~DeviceTable();
    gTable = nullptr;
}

void SetDeviceClass(const DeviceClass& deviceClass) { gDeviceClass = &deviceClass; }

const DeviceClass& CurrentDeviceClass() { return gDeviceClass != nullptr ? *gDeviceClass : TDeviceClass(); }

DeviceTable& Devices() { return MakeTable(); }

bool IsValidHandle(std::int32_t handle, bool report)
{
    const DeviceCall call(Devices(), handle);
    return CallFound(call, handle, report);
}

bool WaitWhileBusy(std::int32_t handle, bool report)
{
    DeviceCall call(Devices(), handle);
    return WaitWhileBusy(call, handle, report);
}

std::int32_t InitPrinter(std::int32_t deviceNumber)
{
    const auto key = static_cast<std::uint8_t>(deviceNumber & 0xFF);
    DeviceTable& table = Devices();
    std::int32_t index = 0;
    for (;;) {
        const DeviceTable::Lookup lookup = table.FindOrReserve(key, index);
        if (lookup == DeviceTable::Lookup::Found)
            return index;
        // A port driver that opens the same printer again from inside its open gets no handle.
        if (lookup == DeviceTable::Lookup::OwnOpening)
            return kInitPrinterFailed;
        if (lookup == DeviceTable::Lookup::Reserved)
            break;
        WaitForOtherCalls();
    }
    Reservation reservation(table, index);
    // Made outside the table's lock: the port driver's open may take long or call back.
    std::unique_ptr<TDevice> device = CurrentDeviceClass().Create(key);
    if (!device || device->PortHandle < 0)
        return kInitPrinterFailed;
    reservation.Fill(std::move(device));
    return index;
}

void Done(std::int32_t handle)
{
    DeviceTable& table = Devices();
    table.Close(handle, true, WaitForOtherCalls);
    // The last printer closed: the spare wait thread ends now, as threads end, rather than
    // forcibly at the unload (inside DllMain), where its stack would be lost.
    if (table.EmptyNow())
        tasks::ReleaseSpareWaitObject();
}

void GetStatus(std::int32_t handle, StatusRecord* record)
{
    if (record == nullptr)
        return;
    // The record is the host's memory: read and written under the foreign-call guard only.
    auto* host = reinterpret_cast<std::uint8_t*>(record);
    std::int32_t size = 0;
    diagnostics::Foreign([&] { std::memcpy(&size, host, sizeof size); });
    // Size 0 asks for nothing; a negative Size describes no record at all and is answered the
    // same way, so that no byte of the host's memory is touched.
    if (size <= 0)
        return;
    std::array<std::uint8_t, kStatusWorkingSize> copy{};
    std::memcpy(copy.data(), &size, sizeof size);
    const DeviceCall call(Devices(), handle);
    if (!CallFound(call, handle, true)) {
        // Only NotReady changes, and only when it lies inside the host's record.
        if (size > static_cast<std::int32_t>(offsetof(StatusRecord, NotReady)))
            diagnostics::Foreign([&] { host[offsetof(StatusRecord, NotReady)] = 1; });
        return;
    }
    ReportErrorFmt(kTraceCode, "Prn %d. Get Status.", FmtArgs().Int(handle));
    LockedDeviceCall(call.Device(), [&](TDevice& device) { device.FillStatus(copy.data()); });
    // Written after the lock is left: a record shorter than its Size costs the host an access
    // violation, never the printer.
    const auto filled = static_cast<std::size_t>(size < kStatusWorkingSize ? size : kStatusWorkingSize);
    diagnostics::Foreign([&] {
        std::memcpy(host, copy.data(), filled);
        if (static_cast<std::size_t>(size) > filled)
            std::memset(host + filled, 0, static_cast<std::size_t>(size) - filled);
    });
}

void CancelPrint(std::int32_t handle)
{
    const DeviceCall call(Devices(), handle);
    if (CallFound(call, handle, true))
        call.Device().CancelOutput(true);
}

bool PrintingWithRes(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    bool result = length == 0;
    DeviceCall call(Devices(), handle);
    if (WaitWhileBusy(call, handle, true) && length > 0) {
        // Bytes promised at a null address cannot be printed: the call fails without reaching
        // the device.
        if (data == nullptr)
            return false;
        ReportErrorFmt(kTraceCode, "Prn %d. Printing %d bytes.", FmtArgs().Int(handle).Int(length));
        result = LockedDeviceCall(call.Device(), [&](TDevice& device) {
            return device.PrintCopy(length, [&](std::uint8_t* room) { CopyFromHost(room, data, length); });
        });
    }
    return result;
}

bool Printing(std::int32_t handle, const std::uint8_t* data, std::int32_t length)
{
    return PrintingWithRes(handle, data, length);
}

void OpenDrawer(std::int32_t handle)
{
    DeviceCall call(Devices(), handle);
    if (!WaitWhileBusy(call, handle, true))
        return;
    constexpr std::int32_t kDrawer = 0;
    ReportErrorFmt(kTraceCode, "Prn %d. Open Drawer %d.", FmtArgs().Int(handle).Int(kDrawer));
    LockedDeviceCall(call.Device(), [&](TDevice& device) { device.OpenDrawerPulse(kDrawer); });
}

}  // namespace driver
