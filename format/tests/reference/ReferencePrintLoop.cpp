// The reference print loop: on the escape path every chunk of a pass goes out in its own
// protocol-stack bracket; on the memory path the pass's chunks are copied into one block that
// goes out in one bracket.  On both, a failed write ends the print at once.
#include <memory>

#include "diagnostics/ErrorLibrary.h"
#include "format/tests/reference/ReferenceFormatter.h"

namespace format_reference {
namespace {

using format::TSimplePrinter;

bool PrintThroughChunks(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size)
{
    std::int32_t position = 0;
    do {
        tReferenceChunks chunks;
        std::int32_t pause = 0;
        FormatPass(printer, data, size, chunks, position, pause);
        for (const tReferenceChunk& chunk : chunks) {
            const diagnostics::ProtocolStackBracket bracket;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.Text.data());
            const auto length = static_cast<std::int32_t>(chunk.Text.size());
            const bool sent = chunk.Mode != format::kPlainMode ? printer.OutputEscape(bytes, length, chunk.Mode)
                                                               : printer.OutputBytes(bytes, length);
            if (!sent)
                return false;
        }
        if (pause > 0)
            printer.Delay(pause);
    } while (position < size);
    return true;
}

bool PrintThroughMemory(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size)
{
    std::int32_t position = 0;
    do {
        tReferenceChunks chunks;
        std::int32_t pause = 0;
        FormatPass(printer, data, size, chunks, position, pause);
        std::string block;
        for (const tReferenceChunk& chunk : chunks)
            block += chunk.Text;
        bool sent = true;
        {
            const diagnostics::ProtocolStackBracket bracket;
            if (!block.empty())
                sent = printer.OutputBytes(reinterpret_cast<const std::uint8_t*>(block.data()),
                                           static_cast<std::int32_t>(block.size()));
        }
        if (!sent)
            return false;
        if (pause > 0)
            printer.Delay(pause);
    } while (position < size);
    return true;
}

}  // namespace

bool Print(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size)
{
    if (size < 0 || (data == nullptr && size > 0))
        return false;
    // Must come before the loops, which run their body once before they test the size. A null
    // pointer with size 0 therefore answers true.
    if (size == 0)
        return true;
    return printer.UsesEscapeOutput() ? PrintThroughChunks(printer, data, size) : PrintThroughMemory(printer, data, size);
}

}  // namespace format_reference
