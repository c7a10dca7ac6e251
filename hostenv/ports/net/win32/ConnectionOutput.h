// The network port as the output channel's device: sends to the port's connection of the
// moment, and ends a write that makes no progress for the write time-out.  Windows code only.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <memory>

#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/common/win32/OutputDevice.h"
#include "hostenv/ports/net/win32/Connection.h"

namespace netport::win32 {

class ConnectionOutput final : public portdriver::win32::OutputDevice {
public:
    explicit ConnectionOutput(DWORD writeTimeoutMs) noexcept : writeTimeoutMs_(writeTimeoutMs) {}

    // The connection written to from now on (null: none).  The port changes it only while the
    // channel has failed, so no write is under way then.
    void Use(std::shared_ptr<Connection> connection);

    Result Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept override;
    // What the connection has taken goes out: there is nothing to purge.
    void PurgeOutput() noexcept override {}

private:
    std::shared_ptr<Connection> Current();

    DWORD writeTimeoutMs_;
    portdriver::win32::CriticalSection lock_;
    std::shared_ptr<Connection> connection_;
};

}  // namespace netport::win32
