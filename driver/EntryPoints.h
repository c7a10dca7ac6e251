// The seven entry points as plain C++ operations, and the state they share: the device table
// and the device class reference.  Exports.cpp puts the stdcall boundary around them.
//
// Any entry point may run on any thread or task at any time: the table is locked for each look-up
// and change (DeviceTable.h), Done waits for the calls in progress on its handle on other threads,
// and a call that begins after Done took its device out answers as for an invalid handle (3654).
#pragma once

#include <cstdint>

#include "abi/sp298.h"
#include "driver/DeviceTable.h"
#include "driver/TDevice.h"

namespace driver {

using diagnostics::kIllegalHandleCode;
constexpr std::int32_t kInitPrinterFailed = -1;

// Unit start-up and shut-down of the entry points.
void InitEntryPoints();
void CloseAll();

// The device class InitPrinter instantiates; starts as TDevice.
void SetDeviceClass(const DeviceClass& deviceClass);
const DeviceClass& CurrentDeviceClass();

// The table (created by InitEntryPoints, or by the first InitPrinter).
DeviceTable& Devices();

bool IsValidHandle(std::int32_t handle, bool report);
bool WaitWhileBusy(std::int32_t handle, bool report);

std::int32_t InitPrinter(std::int32_t deviceNumber);
void Done(std::int32_t handle);
void GetStatus(std::int32_t handle, StatusRecord* record);
void CancelPrint(std::int32_t handle);
bool PrintingWithRes(std::int32_t handle, const std::uint8_t* data, std::int32_t length);
bool Printing(std::int32_t handle, const std::uint8_t* data, std::int32_t length);
void OpenDrawer(std::int32_t handle);

}  // namespace driver
