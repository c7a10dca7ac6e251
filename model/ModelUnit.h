// Start-up of the printer-model unit: it names the device class that InitPrinter opens.
#pragma once

namespace model {

void InitModelUnit();

}  // namespace model
