// The printer object as the entry points see it: the device number it was opened for, its
// port handle, its busy flag and lock, and the operations the entry points call.  Each
// operation has a harmless base behaviour; device classes override what they need.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tasks/TaskLock.h"

namespace driver {

// The working copy of a status record that FillStatus fills: at least 16 bytes; Size at 0,
// NotReady 4, BufNotEmpty 5, OutStopped 6, ModelFlag 7.
constexpr int kStatusWorkingSize = 16;

class TDevice {
public:
    explicit TDevice(std::uint8_t deviceNumber) : DeviceNumber(deviceNumber) {}
    virtual ~TDevice() = default;
    TDevice(const TDevice&) = delete;
    TDevice& operator=(const TDevice&) = delete;

    virtual void FillStatus(std::uint8_t* /*status*/) {}
    virtual void CancelOutput(bool /*report*/) {}
    virtual bool Print(const std::uint8_t* /*data*/, std::int32_t /*length*/) { return false; }
    virtual void OpenDrawerPulse(std::int32_t /*drawer*/) {}
    virtual void ProcessIdle() {}

    std::uint8_t DeviceNumber;
    std::int32_t PortHandle = -1;  // negative: the port is not open
    bool Busy = false;
    tasks::tTaskLock Lock;
};

// A device class as the device class reference names it: its virtual constructor and its
// class-level operations.
struct DeviceClass {
    const char* Name;
    std::unique_ptr<TDevice> (*Create)(std::uint8_t deviceNumber);
    std::string (*GetDescription)();
    std::int32_t (*GetPrinterType)();
};

// The base class: a device bound to nothing, whose port never opens.
const DeviceClass& TDeviceClass();

}  // namespace driver
