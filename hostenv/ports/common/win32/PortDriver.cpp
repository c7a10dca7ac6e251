// The skeleton of a port driver: what its exports do.  Windows code only.
#include "hostenv/ports/common/win32/PortDriver.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "abi/PString.h"
#include "hostenv/ports/common/core/WriteReports.h"
#include "hostenv/ports/common/win32/FailureReport.h"
#include "hostenv/ports/common/win32/HostBytes.h"

namespace portdriver::win32 {
namespace {

// Keeps a port index reserved until the open has succeeded (Keep) or has failed.
class Reservation {
public:
    // A false answer from Reserve is kept in held_, so an index that was not granted here is never
    // unreserved by the destructor.
    Reservation(PortTable& table, std::uint8_t index) : table_(table), index_(index), held_(table.Reserve(index)) {}
    ~Reservation()
    {
        if (held_)
            table_.Unreserve(index_);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    bool Held() const noexcept { return held_; }
    // From here on the index belongs to the installed port; without this call the destructor would
    // give it up while that port is in the table.
    void Keep() noexcept { held_ = false; }

private:
    PortTable& table_;
    std::uint8_t index_;
    bool held_;
};

// Frees a port index for the next open when it goes: a close's last step, whatever failed
// before it (the port has left the table already).
class IndexRelease {
public:
    IndexRelease(PortTable& table, std::uint8_t index) noexcept : table_(table), index_(index) {}
    ~IndexRelease() { table_.Release(index_); }
    IndexRelease(const IndexRelease&) = delete;
    IndexRelease& operator=(const IndexRelease&) = delete;

private:
    PortTable& table_;
    std::uint8_t index_;
};

// Reserves the index, lets the driver open the port, then installs it. The answer is Install's
// handle, kBasePortUsed when the index could not be reserved, or the driver's own nonzero result.
std::int32_t OpenReserved(PortTable& table, PortDriver& driver, const OpenRequest& request, OpenNotices& notices)
{
    Reservation reservation(table, request.Index);
    if (!reservation.Held())
        return kBasePortUsed;
    // Declared after the reservation and so destroyed before it: when Open fails, this reference
    // to the port goes before the index is free for another open.
    std::shared_ptr<DriverPort> port;
    const std::int32_t result = driver.Open(request, port, notices);
    if (result != 0)
        return result;
    const std::int32_t handle = table.Install(request.Index, std::move(port));
    // Comes after Install, so that an exception out of Install still leaves the index to the
    // reservation's destructor.
    reservation.Keep();
    return handle;
}

}  // namespace

std::int32_t OpenPort(PortTable& table, PortDriver& driver, std::uint32_t portInfo, std::uint32_t lineSpeed,
                      bool twoWay) noexcept
{
    std::int32_t result = kOpenNoResources;
    OpenNotices notices;
    try {
        OpenRequest request;
        // Just the low byte picks the port: a portInfo of 0x0103 gives index 3.
        request.Index = static_cast<std::uint8_t>(portInfo & 0xFFu);
        request.LineSpeed = lineSpeed;
        request.TwoWay = twoWay;
        // A nonzero answer ends the open before an index is reserved.
        result = driver.CheckRequest(request);
        if (result == 0)
            result = OpenReserved(table, driver, request, notices);
    } catch (...) {
        result = kOpenNoResources;
    }
    // The notices live outside the try block, so those gathered before a failed open are reported
    // too, and by now the reservation is gone.
    for (const std::string& text : notices.Texts)
        ReportToErrorLibrary(notices.Code, text, 0);
    return result;
}

// Leaves its result in report and reports nothing itself: its reference to the port ends with the
// return, before WriteBytes makes the report. Bytes that were queued leave report unset.
void QueueBytes(PortTable& table, const PortDriver& driver, std::int32_t handle, const std::uint8_t* data,
                std::int32_t length, PendingReport& report) noexcept
{
    try {
        // The shared pointer keeps the port object alive through Write, even if ClosePort takes it
        // out of the table meanwhile.
        const std::shared_ptr<DriverPort> port = table.Find(handle);
        if (!port) {
            report.SetWriteFailure(driver.NotOpenText(handle), ERROR_INVALID_HANDLE);
        } else if (data == nullptr) {
            report.SetWriteFailure(NoDataText(port->Label()), ERROR_INVALID_PARAMETER);
        } else {
            const PrintOutcome outcome = port->Write(data, static_cast<std::size_t>(length));
            using Kind = QueueOutcome::Kind;
            if (outcome.Queue.What == Kind::Failed)
                report.SetWriteFailure(port->WriteFailedText(outcome), outcome.Queue.SystemError);
            else if (outcome.Queue.What == Kind::QueueFull)
                report.SetWriteFailure(QueueFullText(port->Label(), outcome.Queue.NotSent), ERROR_TIMEOUT);
        }
    } catch (...) {
        // Memory ran out on the way (the port may well be open): said so, in words made
        // without memory when those cannot be had either.
        try {
            report.SetWriteFailure(NoMemoryText(handle, static_cast<std::size_t>(length)), ERROR_NOT_ENOUGH_MEMORY);
        } catch (...) {
            report.SetWriteFailure("out of memory, the bytes of a print not sent", ERROR_NOT_ENOUGH_MEMORY);
        }
    }
}

void WriteBytes(PortTable& table, const PortDriver& driver, std::int32_t handle, const std::uint8_t* data,
                std::int32_t length) noexcept
{
    // Zero and negative lengths end here without a report, whatever the handle. The casts to
    // size_t below rely on this: -1 would become the largest size_t.
    if (length <= 0)
        return;
    // The host's bytes are copied before anything is held: pages that go while the Print runs
    // fault here, not inside the port's locks.
    std::vector<std::uint8_t> bytes;
    PendingReport report;
    try {
        CopyHostBytes(data, static_cast<std::size_t>(length), bytes);
    } catch (...) {
        try {
            report.SetWriteFailure(NoMemoryText(handle, static_cast<std::size_t>(length)), ERROR_NOT_ENOUGH_MEMORY);
        } catch (...) {
            report.SetWriteFailure("out of memory, the bytes of a print not sent", ERROR_NOT_ENOUGH_MEMORY);
        }
        report.Make();
        return;
    }
    // A null data pointer is passed on as null, not as the copy's address, so that QueueBytes can
    // tell it apart and report it.
    QueueBytes(table, driver, handle, data == nullptr ? nullptr : bytes.data(), length, report);
    report.Make();
}

// Takes the port out of the table first, closes it, and reports last. A handle without a port
// returns silently. The index stays taken until Close has returned or thrown.
void ClosePort(PortTable& table, std::int32_t handle) noexcept
{
    // These outlive the try block, so the reports below are made after the port reference and the
    // index have been let go.
    StopOutcome outcome;
    std::string unreported;
    std::string dropped;
    try {
        const std::shared_ptr<DriverPort> port = table.Remove(handle);
        if (!port)
            return;
        const IndexRelease release(table, port->Index());
        outcome = port->Close();
        if (outcome.UnreportedFailure)
            unreported = port->UnreportedFailureText(outcome);
        if (outcome.Dropped != 0)
            dropped = DroppedAtCloseText(port->Label(), outcome.Dropped, port->StallLimitMs());
    } catch (...) {
    }
    if (!unreported.empty())
        ReportWriteFailure(unreported, outcome.SystemError);
    if (!dropped.empty())
        ReportWriteFailure(dropped, ERROR_TIMEOUT);
}

Bool8 StoreHandleString(PortTable& table, std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum) noexcept
{
    if (buffer == nullptr)
        return 0;
    std::string text;
    // The description is copied into text first; the host's buffer is written after WithPort has
    // returned, and stays untouched when the answer is 0.
    if (!WithPort(table, handle, false, [&text](DriverPort& port) {
            text = port.Describe();
            return true;
        }))
        return 0;
    // Clamped before the cast to size_t: a maximum of -5 becomes 0, and one above kPStringMax
    // becomes kPStringMax.
    const std::int32_t limit = std::clamp<std::int32_t>(maximum, 0, static_cast<std::int32_t>(kPStringMax));
    StorePString(buffer, text, static_cast<std::size_t>(limit));
    return 1;
}

}  // namespace portdriver::win32
