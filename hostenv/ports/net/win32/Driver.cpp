// NETPORT.DLL's part of the port-driver skeleton: its open and netport.ini.  Windows code only.
#include <windows.h>

#include <memory>
#include <new>
#include <string>

#include "hostenv/ports/common/win32/PortDriver.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/net/core/PortFileStore.h"
#include "hostenv/ports/net/core/Results.h"
#include "hostenv/ports/net/win32/Port.h"
#include "hostenv/ports/net/win32/PortFileAccess.h"

namespace netport::win32 {
namespace {

// Keeps ws2_32.dll loaded until the process ends.  In a host that does not use Winsock itself
// the last Close and FreeLibrary would unload it with NETPORT.DLL, and Wine's ws2_32 does not
// work once loaded again (every socket call answers WSAENOTSOCK): every later open would fail.
// NETPORT.DLL imports ws2_32.dll, so it is loaded here and the pin only takes a reference that
// is never given back.
void PinWinsock() noexcept
{
    HMODULE pinned = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "ws2_32.dll", &pinned);
}

class NetDriver final : public portdriver::win32::PortDriver {
public:
    NetDriver() noexcept { PinWinsock(); }

    std::int32_t Open(const portdriver::win32::OpenRequest& request,
                      std::shared_ptr<portdriver::win32::DriverPort>& port,
                      portdriver::win32::OpenNotices& notices) override
    {
        notices.Code = kNoticeCode;
        const PortLookup lookup = LookUp(request.Index);
        notices.Texts = lookup.Reports;
        if (!lookup.Found)
            return portdriver::kOpenNoPort;
        std::shared_ptr<Port> opened;
        std::string failure;
        const std::int32_t result = Port::Open(request.Index, lookup.Entry, request.TwoWay, request.LineSpeed, opened, failure);
        if (result != 0 && !failure.empty())
            notices.Texts.push_back(failure);
        port = std::move(opened);
        return result;
    }

    std::string NotOpenText(std::int32_t handle) const override { return netport::NotOpenText(handle); }

private:
    // The entry of a port index in netport.ini (NETPORT_FILE, or beside the host executable),
    // read again when the file changed, with the reports the look-up brings.
    PortLookup LookUp(std::uint8_t index)
    {
        Win32PortFiles files;
        const std::string path = CurrentPortFilePath();
        portdriver::win32::HeldSection hold(fileLock_);
        return file_.Find(path, index, files);
    }

    portdriver::win32::CriticalSection fileLock_;  // guards file_
    PortFileStore file_;
};

}  // namespace
}  // namespace netport::win32

portdriver::win32::PortDriver* portdriver::win32::NewPortDriver() noexcept
{
    return new (std::nothrow) netport::win32::NetDriver();
}
