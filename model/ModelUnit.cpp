// The printer-model unit.  Until the SP-298 model is in place every printer is a base device,
// whose port never opens.
#include "model/ModelUnit.h"

#include "driver/EntryPoints.h"

namespace model {

void InitModelUnit() { driver::SetDeviceClass(driver::TDeviceClass()); }

}  // namespace model
