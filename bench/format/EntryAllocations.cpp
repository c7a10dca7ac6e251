// Counting the entry points' heap allocations.
#include "bench/format/EntryAllocations.h"

#include <cstdint>
#include <memory>

#include "abi/sp298.h"
#include "bench/format/BenchPrinters.h"
#include "bench/format/HeapCounter.h"
#include "driver/EntryPoints.h"

namespace format_bench {
namespace {

// Counts the heap allocations of a print and a status call by reading a running total before and
// after each. The driver builds its printer through the registered device class, whose factory has
// no parameter for the output path, so gEscape carries that choice and must be set before the
// printer is created.
bool gEscape = false;

// An open printer without a port driver: its own output operations count the bytes.
class OpenShippedPrinter : public ShippedPrinter {
public:
    OpenShippedPrinter() : ShippedPrinter(gEscape) { PortHandle = 1; }
};

std::unique_ptr<driver::TDevice> CreatePrinter(std::uint8_t) { return std::make_unique<OpenShippedPrinter>(); }
std::string Description() { return "benchmark printer"; }
std::int32_t PrinterType() { return 0; }
const driver::DeviceClass kClass = {"OpenShippedPrinter", CreatePrinter, Description, PrinterType};

std::uint64_t Allocations() { return CurrentHeapCount().Total(); }

}  // namespace

EntryAllocations CountEntryAllocations(const std::string& buffer, bool escape)
{
    gEscape = escape;
    driver::InitEntryPoints();
    driver::SetDeviceClass(kClass);
    const std::int32_t handle = driver::InitPrinter(0);
    const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
    const auto size = static_cast<std::int32_t>(buffer.size());
    StatusRecord record{};
    record.Size = 8;
    // Uncounted first calls, so that room allocated once and then kept stays out of the figures.
    driver::PrintingWithRes(handle, data, size);
    driver::GetStatus(handle, &record);

    EntryAllocations counted{};
    std::uint64_t before = Allocations();
    driver::PrintingWithRes(handle, data, size);
    counted.Print = static_cast<double>(Allocations() - before);
    // Everything between two readings is charged to the call, so the record is prepared before the
    // next one.
    record.Size = 8;
    before = Allocations();
    driver::GetStatus(handle, &record);
    counted.Status = static_cast<double>(Allocations() - before);
    // Closing comes after the last reading and ends this printer before a later call opens one for
    // the other path.
    driver::Done(handle);
    return counted;
}

}  // namespace format_bench
