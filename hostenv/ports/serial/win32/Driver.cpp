// SERIAL.DLL's part of the port-driver skeleton: its open of a COM port.  Windows code only.
#include <memory>
#include <new>
#include <string>

#include "hostenv/ports/common/win32/PortDriver.h"
#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/serial/core/Results.h"
#include "hostenv/ports/serial/win32/Port.h"

namespace serialport::win32 {
namespace {

class SerialDriver final : public portdriver::win32::PortDriver {
public:
    std::int32_t CheckRequest(const portdriver::win32::OpenRequest& request) const override
    {
        return IsValidLineSpeed(request.LineSpeed) ? 0 : portdriver::kOpenBadSettings;
    }

    std::int32_t Open(const portdriver::win32::OpenRequest& request,
                      std::shared_ptr<portdriver::win32::DriverPort>& port, portdriver::win32::OpenNotices&) override
    {
        PortSettings settings;
        settings.Index = request.Index;
        settings.LineSpeed = request.LineSpeed;
        settings.TwoWay = request.TwoWay;
        std::shared_ptr<Port> opened;
        const std::int32_t result = Port::Open(settings, opened);
        port = std::move(opened);
        return result;
    }

    std::string NotOpenText(std::int32_t handle) const override { return serialport::NotOpenText(handle); }
};

}  // namespace
}  // namespace serialport::win32

portdriver::win32::PortDriver* portdriver::win32::NewPortDriver() noexcept
{
    return new (std::nothrow) serialport::win32::SerialDriver();
}
