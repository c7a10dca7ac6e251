// The benchmark printers.
#include "bench/format/BenchPrinters.h"

namespace format_bench {
namespace {

bool Count(OutputCount& count, const std::uint8_t* /*data*/, std::int32_t length)
{
    count.Bytes += length;
    ++count.Calls;
    return true;
}

}  // namespace

bool CountingPrinter::OutputBytes(const std::uint8_t* data, std::int32_t length) { return Count(Output, data, length); }

bool CountingPrinter::OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t)
{
    return Count(Output, data, length);
}

// The device's defaults, then what the model takes when no parameter is configured: print
// mode base 1, the header ESC ! 1, end-of-form option 0; character set 0 on the code page.
ShippedPrinter::ShippedPrinter(bool escape) : tEpsonPrinter(0), Escape(escape)
{
    TDevice::LoadSettings();
    PrintModeBase = 1;
    FormFeedOption = 0;
    HeaderString.Store("\x1b!\x01");
}

bool ShippedPrinter::OutputBytes(const std::uint8_t* data, std::int32_t length) { return Count(Output, data, length); }

bool ShippedPrinter::OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t)
{
    return Count(Output, data, length);
}

}  // namespace format_bench
