// The driver information record and the status list.
#include "driver/InfoCallbacks.h"

#include <cstring>

#include "abi/PString.h"
#include "diagnostics/ForeignCall.h"
#include "driver/EntryPoints.h"

namespace driver {

void RegisterInfoCallback(DriverInfoProc) {}

bool FillDriverInfo(const DeviceClass& deviceClass, std::int32_t request, std::uint8_t* info,
                    std::int32_t* error, StatusListProc statusList)
{
    using namespace sp298::driverinfo;
    // The record and the error word are the host's memory: written under the foreign-call
    // guard, so a record shorter than its fields costs the host an access violation, not the
    // driver its state.
    if (request != 0 && request != 2) {
        if (error != nullptr)
            diagnostics::Foreign([&] { *error = kUnknownInfoRequest; });
        return false;
    }
    if (info == nullptr)
        return false;
    // A class without the class-level operations (the base device) describes itself as empty.
    const std::string description = deviceClass.GetDescription != nullptr ? deviceClass.GetDescription() : std::string();
    const auto type =
        static_cast<std::uint16_t>(deviceClass.GetPrinterType != nullptr ? deviceClass.GetPrinterType() : 0);
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(statusList));
    diagnostics::Foreign([&] {
        StorePString(info + kDescriptionOffset, description);
        std::memcpy(info + kPrinterTypeOffset, &type, sizeof type);
        std::memcpy(info + kInfoKindOffset, &kInfoKind, sizeof kInfoKind);
        std::int32_t hostLevel = 0;
        std::memcpy(&hostLevel, info + kHostLevelOffset, sizeof hostLevel);
        if (hostLevel >= kFirstStatusListHostLevel)
            std::memcpy(info + kStatusListProcOffset, &address, sizeof address);
    });
    return true;
}

std::string BuildStatusList()
{
    std::string text;
    DeviceTable& table = Devices();
    for (std::int32_t handle = 1; handle <= table.LastIndexNow(); ++handle) {
        const DeviceCall call(table, handle);
        if (!call)
            continue;
        TDevice& device = call.Device();
        if (!text.empty())
            text += "; ";
        std::string status;
        device.GetStatusText(status);
        text += "#" + std::to_string(device.DeviceNumber + 1) + ": " + status;
    }
    return text;
}

void CopyStatusList(const std::string& text, char* buffer, std::int32_t size)
{
    // A size of 0 or less describes no room at all: nothing is written.
    if (buffer == nullptr || size <= 0)
        return;
    const std::size_t kept = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
    diagnostics::Foreign([&] {
        std::memcpy(buffer, text.data(), kept);
        buffer[kept] = '\0';
    });
}

}  // namespace driver
