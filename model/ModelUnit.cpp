// The printer-model unit: every printer InitPrinter opens is an SP-298.
#include "model/ModelUnit.h"

#include "driver/EntryPoints.h"
#include "model/EpsonPrinter.h"

namespace model {

void InitModelUnit() { driver::SetDeviceClass(EpsonPrinterClass()); }

}  // namespace model
