// The print loop and the two ways a pass is handed over: as chunks and as one memory block.
#include <string>

#include "diagnostics/ErrorLibrary.h"
#include "format/FormatPass.h"
#include "format/SimplePrinter.h"

namespace format {

void TSimplePrinter::FormatBuffer(const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue,
                                  std::int32_t& position, std::int32_t& pause)
{
    if (data == nullptr || size < 0)
        size = 0;
    tFormatPass pass(*this, data, size, queue);
    pass.Run(position, pause);
}

void TSimplePrinter::RenderToMemory(const std::uint8_t* data, std::int32_t size, tMemoryBlock& memory,
                                    std::int32_t& length, std::int32_t& position, std::int32_t& pause)
{
    tPrintBuffers queue;
    FormatBuffer(data, size, queue, position, pause);
    memory.reset();
    length = queue.Total();
    if (length > 0) {
        memory.reset(new std::uint8_t[static_cast<std::size_t>(length)]);
        queue.CopyTo(memory.get());
    }
}

bool TSimplePrinter::Print(const std::uint8_t* data, std::int32_t size)
{
    if (size < 0 || (data == nullptr && size > 0))
        return false;
    if (size == 0)
        return true;
    return UsesEscapeOutput() ? PrintThroughChunks(data, size) : PrintThroughMemory(data, size);
}

// Each chunk is sent inside the error library's protocol-stack bracket.  The queue lives for
// the whole call, so its room is reused from pass to pass.
bool TSimplePrinter::PrintThroughChunks(const std::uint8_t* data, std::int32_t size)
{
    tPrintBuffers queue;
    std::string text;
    std::int32_t position = 0;
    bool passSent = true;
    do {
        std::int32_t pause = 0;
        FormatBuffer(data, size, queue, position, pause);
        passSent = true;
        std::int32_t mode = kPlainMode;
        while (queue.Total() > 0 && queue.TakeFirst(text, mode)) {
            const diagnostics::ProtocolStackBracket bracket;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            const auto length = static_cast<std::int32_t>(text.size());
            const bool sent = mode != kPlainMode ? OutputEscape(bytes, length, mode) : OutputBytes(bytes, length);
            passSent = passSent && sent;
        }
        if (pause > 0)
            Delay(pause);
    } while (passSent && position < size);
    return passSent;
}

// One bracket per pass, also for a pass without output.
bool TSimplePrinter::PrintThroughMemory(const std::uint8_t* data, std::int32_t size)
{
    std::int32_t position = 0;
    bool passSent = true;
    do {
        tMemoryBlock block;
        std::int32_t length = 0;
        std::int32_t pause = 0;
        RenderToMemory(data, size, block, length, position, pause);
        passSent = true;
        {
            const diagnostics::ProtocolStackBracket bracket;
            if (length > 0 && block != nullptr)
                passSent = OutputBytes(block.get(), length);
        }
        block.reset();
        if (pause > 0)
            Delay(pause);
    } while (passSent && position < size);
    return passSent;
}

}  // namespace format
