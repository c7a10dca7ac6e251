// Delivery of a two-way port's input to its device.
//
// The port driver calls the input callback on a thread of its own with the user data it was
// given.  That user data is not the device's address but a registration number: the callback
// looks the number up among the devices registered now and drops the byte when the device is
// gone, so input that a port driver delivers late (after its Close, after the device's
// destruction) never reaches a destroyed device.  The registrations' lock is held only to
// look a device up and to count a delivery to it in and out, never while the device handles
// the byte (its handler calls the error library, which may take its time or raise);
// unregistration closes the registration to new deliveries and then waits until the count of
// those under way is 0, so a device is never destroyed while its HandleInputByte runs.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace driver {

class TDevice;

// Registers a device as the target of input; its number (never 0, never reused within a
// process's first 2^32 - 1 registrations).
std::uint32_t RegisterInputTarget(TDevice& device);
// Takes the registration away; waits for the deliveries to it that are under way, but not for
// one whose thread has ended (asked of the system every 100 ms while it waits), so never call
// it from inside the device's own input handler.  0 is ignored.
void UnregisterInputTarget(std::uint32_t token);

// At unload, once every port is closed: the registrations and their guard go.
void ReleaseInputTargets();

// The user data that names a registration to the callback.
void* InputUserData(std::uint32_t token);

// The callback handed to port drivers: runs the device's CBInputHandler when the user data
// names a registered device.  Nothing leaves it, neither a C++ exception nor a structured
// exception (of the error library, or of the device's handler).
void SP_STDCALL InputCallback(void* userData, std::uint32_t byte);

}  // namespace driver
