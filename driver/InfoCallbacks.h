// The driver's self-description callbacks: DriverInfoCallback fills a host's driver
// information record, StatusListCallback writes one line with every open printer's status.
// Both are plain stdcall functions of the driver, handed to the registration hook at start-up.
#pragma once

#include <cstdint>
#include <string>

#include "abi/sp298.h"
#include "driver/TDevice.h"

namespace driver {

using sp298::driverinfo::DriverInfoProc;
using sp298::driverinfo::StatusListProc;

// The registration hook: keeps nothing and calls nothing.
void RegisterInfoCallback(DriverInfoProc callback);

// Fills the record for requests 0 and 2 from the class's description and printer type, and
// hands statusList over to hosts from level 101; any other request stores 114 at error and
// answers false with the record untouched.  A null record or error pointer answers false.
bool FillDriverInfo(const DeviceClass& deviceClass, std::int32_t request, std::uint8_t* info,
                    std::int32_t* error, StatusListProc statusList);

// "#<device number + 1>: <status text>" for every open printer in handle order, joined by "; ".
std::string BuildStatusList();

// Copies text into buffer as a zero-terminated string of at most size - 1 characters; size 0
// or less writes nothing.
void CopyStatusList(const std::string& text, char* buffer, std::int32_t size);

// The callbacks as the host sees them (stdcall, behind the exception boundary on Windows).
Bool8 SP_STDCALL DriverInfoCallback(std::uint32_t first, std::uint32_t second, std::int32_t request,
                                    std::uint32_t fourth, std::uint8_t* info, std::int32_t* error);
void SP_STDCALL StatusListCallback(char* buffer, std::int32_t size);

}  // namespace driver
