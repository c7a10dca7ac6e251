// Slot allocation of the device table.
#include "driver/DeviceTable.h"

namespace driver {

std::int32_t DeviceTable::AllocateSlot()
{
    std::int32_t i = 1;
    while (i <= LastIndex() && IsOccupied(i))
        ++i;
    if (i > LastIndex())
        Entries.resize(Entries.size() + kGrowth);
    return i;
}

}  // namespace driver
