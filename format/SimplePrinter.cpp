// The base behaviour of TSimplePrinter's device operations.
#include "format/SimplePrinter.h"

namespace format {

void TSimplePrinter::PutChar(std::uint8_t byte, tPutCharBuffer& buffer, std::int32_t& count)
{
    // Outside the range the byte is dropped and count stays put, so repeated calls cannot write
    // past the buffer.
    if (count >= 0 && count < kPutCharBufferSize)
        buffer[static_cast<std::size_t>(count++)] = byte;
}

bool TSimplePrinter::UsesEscapeOutput() const { return false; }

bool TSimplePrinter::EndModeOnText(std::int32_t /*chunkMode*/) const { return true; }

bool TSimplePrinter::OutputEscape(const std::uint8_t* /*data*/, std::int32_t /*length*/, std::int32_t /*chunkMode*/)
{
    // A class that answers true from UsesEscapeOutput must override this too, or Print stops after
    // the first pass holding a command chunk and answers false.
    return false;
}

void TSimplePrinter::FillStatus(std::uint8_t* /*status*/) {}

void TSimplePrinter::CancelOutput(std::uint8_t /*how*/) {}

std::uint8_t TSimplePrinter::TranslateChar(std::uint8_t byte) { return byte; }

bool TSimplePrinter::PerByteOperations() const { return false; }

// Sends at once, without going through the print queue.
bool TSimplePrinter::SendCommandBytes(const std::uint8_t* data, std::int32_t length)
{
    return UsesEscapeOutput() ? OutputEscape(data, length, kCommandMode) : OutputBytes(data, length);
}

}  // namespace format
