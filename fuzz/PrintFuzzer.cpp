// libFuzzer target: any byte sequence is a print buffer.  The first byte picks the printer's
// setup (FuzzSetup), the rest is printed twice on one printer, so that the second print starts
// from the states the first left.  Besides the sanitizers' checks: every output call is
// bracketed, the bracket is left, each pass makes progress, the output stays within 512 bytes
// per input byte (a doubled '7' with 255 line ends is the most); the plain per-byte reference
// formatter, run on a printer of the same setup, makes the same output calls (bytes, modes and
// answers, failing ones included), the same pauses and expansions, answers the same and
// leaves the same states; every text path the processor has (scalar, SSE2, AVX2, each forced
// in turn) makes the same output calls as the reference; and when no output fails, the other
// output path gives the same bytes, pauses and states.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/tests/ForcedTextPath.h"
#include "format/tests/reference/ReferenceFormatter.h"
#include "fuzz/FuzzPrinter.h"

namespace {

bool PrintOn(fuzz::FuzzPrinter& printer, const std::uint8_t* data, std::int32_t size, bool reference)
{
    const bool result = reference ? format_reference::Print(printer, data, size) : printer.Print(data, size);
    fuzz::Check(fuzz::ProtocolDepth() == 0, "the protocol-stack bracket is left");
    fuzz::Check(printer.Passes <= 2 * (size + 1), "every pass makes progress");
    fuzz::Check(printer.Printed.size() <= 2 * (512u * static_cast<std::size_t>(size) + 1024u),
                "output proportional to input");
    return result;
}

bool SameStates(const fuzz::FuzzPrinter& a, const fuzz::FuzzPrinter& b)
{
    return a.WidthState == b.WidthState && a.HeightState == b.HeightState && a.ActiveCharSet == b.ActiveCharSet &&
           a.CommandMode == b.CommandMode && a.ChunkMode == b.ChunkMode;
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
    const bool first = PrintOn(printer, buffer, length, false);
    const bool second = PrintOn(printer, buffer, length, false);
    if (setup.FailPattern == 3 && printer.OutputCalls > 0)
        fuzz::Check(!second || !first, "a failed output fails the print");

    fuzz::FuzzPrinter reference(setup, setup.Escape);
    fuzz::Check(PrintOn(reference, buffer, length, true) == first, "the reference answers the same");
    fuzz::Check(PrintOn(reference, buffer, length, true) == second, "the reference answers the same the second time");
    fuzz::Check(reference.Calls == printer.Calls, "the reference makes the same output calls");
    fuzz::Check(reference.Delays == printer.Delays, "the reference pauses alike");
    fuzz::Check(reference.Passes == printer.Passes, "the reference makes as many passes");
    fuzz::Check(SameStates(reference, printer), "the reference ends in the same states");

    static const std::vector<format::tTextPath> paths = format_test::SupportedTextPaths();
    for (const format::tTextPath path : paths) {
        const format_test::ForcedTextPath forced(path);
        fuzz::FuzzPrinter onPath(setup, setup.Escape);
        fuzz::Check(PrintOn(onPath, buffer, length, false) == first, "every text path answers as the reference");
        fuzz::Check(PrintOn(onPath, buffer, length, false) == second, "every text path answers as the reference again");
        fuzz::Check(onPath.Calls == reference.Calls, "every text path makes the reference's output calls");
        fuzz::Check(SameStates(onPath, reference), "every text path ends in the reference's states");
    }

    if (setup.FailPattern == 0) {
        fuzz::Check(first && second, "all output sent answers true");
        fuzz::FuzzPrinter other(setup, !setup.Escape);
        fuzz::Check(PrintOn(other, buffer, length, false), "all output sent answers true on the other path");
        fuzz::Check(PrintOn(other, buffer, length, false), "all output sent answers true on the other path again");
        fuzz::Check(other.Printed == printer.Printed, "both output paths send the same bytes");
        fuzz::Check(other.Delays == printer.Delays, "both output paths pause alike");
        fuzz::Check(other.WidthState == printer.WidthState && other.HeightState == printer.HeightState,
                    "both output paths end in the same states");
    }
    return 0;
}
