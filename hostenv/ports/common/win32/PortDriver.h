// The skeleton of a port driver: what its exports do (the open with its reservation of the port
// index, the handle look-up, the writes, the close, the handle string), once for every driver.
// A driver gives only its device, as a PortDriver (the open) and its ports (DriverPort.h), and
// its texts; the exports themselves, the DLL's table of ports and its entry point are
// skeleton/*.cpp, built into each driver.  Windows code only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "abi/Stdcall.h"
#include "hostenv/ports/common/win32/DriverPort.h"
#include "hostenv/ports/common/win32/PendingReport.h"

namespace portdriver::win32 {

// What an open asks for.
struct OpenRequest {
    std::uint8_t Index = 0;      // the low byte of the port word
    std::uint32_t LineSpeed = 0;
    bool TwoWay = false;         // InitTwoWay: input goes to the input callback
};

// Reports that explain an open, made once the port index is no longer reserved.  They inform
// only: nothing is raised.
struct OpenNotices {
    std::int32_t Code = 0;
    std::vector<std::string> Texts;
};

// What a driver gives the skeleton besides its ports.
class PortDriver {
public:
    PortDriver() = default;
    PortDriver(const PortDriver&) = delete;
    PortDriver& operator=(const PortDriver&) = delete;
    virtual ~PortDriver() = default;

    // Before the index is reserved: 0, or the open answer for a request that no port can take.
    virtual std::int32_t CheckRequest(const OpenRequest& request) const
    {
        static_cast<void>(request);
        return 0;
    }
    // With the index reserved: opens the device.  Answers 0 with the port in `port`, or an open
    // answer of abi/portdriver.h; may add notices.
    virtual std::int32_t Open(const OpenRequest& request, std::shared_ptr<DriverPort>& port, OpenNotices& notices) = 0;
    // The report of a Print on a handle that is not open: "Serial port handle 5 is not open".
    virtual std::string NotOpenText(std::int32_t handle) const = 0;
};

// Given by each driver: its PortDriver, made when the DLL loads (null when memory ran out).
PortDriver* NewPortDriver() noexcept;

// The DLL's table of ports and its driver (skeleton/LoadedDriver.cpp): made when the DLL loads,
// destroyed when the host frees it (every port is closed by then: an open port's threads keep
// the DLL loaded).  At process exit they stay: the ports' threads are already gone, and
// destroying ports then would wait for them.
PortTable& Ports();
PortDriver& Driver();
bool CreateLoadedDriver() noexcept;
void DestroyLoadedDriver() noexcept;
// At process exit: every open port sends what its queue still holds (DriverPort::SendAtExit).
// A table whose lock an ended thread held is left alone.
void SendPendingAtExit() noexcept;

// InitPrinter, InitTwoWay: the request is checked, the index reserved while the driver opens
// the device, the port installed; the notices are reported after.  Without memory:
// kOpenNoResources.
std::int32_t OpenPort(PortTable& table, PortDriver& driver, std::uint32_t portInfo, std::uint32_t lineSpeed,
                      bool twoWay) noexcept;

// Print, PrintEscapeSeq: the host's bytes are looked at first, before anything is held
// (HostBytes.h), then queued; a failure is reported once the port is let go.  length <= 0 does
// nothing.
void WriteBytes(PortTable& table, const PortDriver& driver, std::int32_t handle, const std::uint8_t* data,
                std::int32_t length) noexcept;
// The queueing of WriteBytes: what is to be reported goes to report.
void QueueBytes(PortTable& table, const PortDriver& driver, std::int32_t handle, const std::uint8_t* data,
                std::int32_t length, PendingReport& report) noexcept;

// Close: the port leaves the table, closes, and its index may be opened again, whatever fails
// on the way; what output was left undone is reported after.
void ClosePort(PortTable& table, std::int32_t handle) noexcept;

// Runs action on the port of handle; answers fallback for an unknown handle or a failure.
template <typename Result, typename Action>
Result WithPort(PortTable& table, std::int32_t handle, Result fallback, Action action) noexcept
{
    try {
        const std::shared_ptr<DriverPort> port = table.Find(handle);
        return port ? action(*port) : fallback;
    } catch (...) {
        return fallback;
    }
}

template <typename Action>
void WithPort(PortTable& table, std::int32_t handle, Action action) noexcept
{
    try {
        if (const std::shared_ptr<DriverPort> port = table.Find(handle))
            action(*port);
    } catch (...) {
    }
}

// GetHandleString: the port's Describe() as a pstr into buffer, cut to maximum (at most 255;
// below 0 as 0); 0, buffer untouched, for an unknown handle or a null buffer.  The host's
// buffer is written once the port is let go.
Bool8 StoreHandleString(PortTable& table, std::int32_t handle, std::uint8_t* buffer, std::int32_t maximum) noexcept;

}  // namespace portdriver::win32
