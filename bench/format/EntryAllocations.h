// The heap allocations of one PrintingWithRes and of one GetStatus through the driver's entry
// points (native: the lock in mutex mode, the error and task libraries that process nothing),
// on an SP-298 printer bound to nothing whose output only counts bytes, once the printer has
// printed the buffer before.
#pragma once

#include <string>

namespace format_bench {

struct EntryAllocations {
    double Print;
    double Status;
};

EntryAllocations CountEntryAllocations(const std::string& buffer, bool escape);

}  // namespace format_bench
