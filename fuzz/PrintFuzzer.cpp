// libFuzzer target: any byte sequence is a print buffer.  The first byte picks the printer's
// setup (FuzzSetup), the rest is printed.  Besides the sanitizers' checks: every output call is
// bracketed, the bracket is left, each pass makes progress, the output stays within 512 bytes
// per input byte (a doubled '7' with 255 line ends is the most), and when no output fails, the
// other output path gives the same bytes, pauses and states.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzPrinter.h"

namespace {

bool PrintOn(fuzz::FuzzPrinter& printer, const std::uint8_t* data, std::int32_t size)
{
    const bool result = printer.Print(data, size);
    fuzz::Check(fuzz::ProtocolDepth() == 0, "the protocol-stack bracket is left");
    fuzz::Check(printer.Passes <= size + 1, "every pass makes progress");
    fuzz::Check(printer.Printed.size() <= 512u * static_cast<std::size_t>(size) + 1024u, "output proportional to input");
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = (fuzz::InstallCountingErrorLibrary(), true);
    (void)installed;
    if (size == 0 || size > 1u << 20)
        return 0;
    const fuzz::FuzzSetup setup = fuzz::FuzzSetup::FromByte(data[0]);
    const std::uint8_t* buffer = data + 1;
    const auto length = static_cast<std::int32_t>(size - 1);

    fuzz::FuzzPrinter printer(setup, setup.Escape);
    const bool result = PrintOn(printer, buffer, length);
    if (setup.FailPattern == 3 && printer.OutputCalls > 0)
        fuzz::Check(!result, "a failed output fails the print");

    if (setup.FailPattern == 0) {
        fuzz::Check(result, "all output sent answers true");
        fuzz::FuzzPrinter other(setup, !setup.Escape);
        fuzz::Check(PrintOn(other, buffer, length), "all output sent answers true on the other path");
        fuzz::Check(other.Printed == printer.Printed, "both output paths send the same bytes");
        fuzz::Check(other.Delays == printer.Delays, "both output paths pause alike");
        fuzz::Check(other.WidthState == printer.WidthState && other.HeightState == printer.HeightState,
                    "both output paths end in the same states");
    }
    return 0;
}
