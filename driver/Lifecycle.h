// The driver's start-up and shut-down, each unit in its turn.  The library's entry routine
// drives them explicitly; nothing depends on the order of static initialisers.
#pragma once

namespace driver {

struct DeviceClass;

// Start-up, in this order: error reporting, formatter, task unit, entry points,
// printer model (deviceClass becomes the class that InitPrinter opens).
void StartDriver(const DeviceClass& deviceClass);

// Shut-down when the host frees the library, in reverse: every open printer closed in
// ascending handle order, the task unit's spare wait object, the parameter library, last the
// module registry.  Every step runs whatever the one before it raised; nothing leaves.
void StopDriver() noexcept;

}  // namespace driver
