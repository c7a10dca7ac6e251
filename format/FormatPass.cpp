// One pass of the formatter.
#include "format/FormatPass.h"

#include <cstring>

#include "format/Commands.h"
#include "format/SimplePrinter.h"

namespace format {

namespace {

bool IsLineEnd(std::uint8_t byte) { return byte == bytes::kCarriageReturn || byte == bytes::kLineFeed; }

void EndDoubleSize(std::uint8_t& state)
{
    if (state == kSizeDouble)
        state = kSizeOpen;
}

// A size command is carried out unless its state already holds; the state is set first, so
// the expansion sees it.
bool SetSizeState(std::uint8_t& state, std::uint8_t wanted)
{
    const bool changes = state != wanted;
    state = wanted;
    return changes;
}

}  // namespace

tFormatPass::tFormatPass(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue)
    : Printer(printer), Data(data), Size(size), Queue(queue), Output(size)
{
}

void tFormatPass::Run(std::int32_t& position, std::int32_t& pause)
{
    Printer.ChunkMode = kPlainMode;
    EscapeOutput = Printer.UsesEscapeOutput();
    std::int32_t at = position < 0 ? 0 : position;
    bool codeRead = false;
    while (at < Size) {
        const std::uint8_t byte = Data[at];
        if (!InCommand) {
            if (byte == command::kEscape) {
                InCommand = true;
                codeRead = false;
                Argument = {};
            } else {
                TextByte(byte);
            }
            ++at;
        } else if (!codeRead) {
            codeRead = true;
            Code = byte;
            ++at;
            if (byte < command::kFirstArgumentCode) {
                CommandCode(byte);
                continue;
            }
            // The argument runs to the next ESC, or to the end of the buffer.
            const auto* escape = static_cast<const std::uint8_t*>(
                std::memchr(Data + at, command::kEscape, static_cast<std::size_t>(Size - at)));
            const std::int32_t end = escape != nullptr ? static_cast<std::int32_t>(escape - Data) : Size;
            Argument = {reinterpret_cast<const char*>(Data + at), static_cast<std::size_t>(end - at)};
            at = end;
        } else {
            // The ESC that closes an argument command.
            ExecuteCommand();
            if (Pause != 0)
                break;
            at = Size - at > 2 ? at + 2 : Size;
        }
    }
    position = at;
    Code = command::kEndOfPass;
    ExecuteCommand();
    CloseChunk();
    pause = Pause;
}

void tFormatPass::TextByte(std::uint8_t byte)
{
    const std::uint8_t translated = Printer.TranslateChar(byte);
    if (translated == 0)
        return;
    if (IsLineEnd(translated)) {
        EndDoubleSize(Printer.WidthState);
        EndDoubleSize(Printer.HeightState);
    }
    if (Printer.ChunkMode != kPlainMode && Printer.EndModeOnText(Printer.ChunkMode)) {
        CloseChunk();
        Printer.ChunkMode = kPlainMode;
    }
    AppendByte(translated);
}

void tFormatPass::CommandCode(std::uint8_t code)
{
    bool carryOut = true;
    switch (code) {
    case command::kInitialize:
        Printer.WidthState = kSizeNormal;
        Printer.HeightState = kSizeNormal;
        break;
    case command::kNormalHeight:
        carryOut = SetSizeState(Printer.HeightState, kSizeNormal);
        break;
    case command::kDoubleHeight:
        carryOut = SetSizeState(Printer.HeightState, kSizeDouble);
        break;
    case command::kNormalWidth:
        carryOut = SetSizeState(Printer.WidthState, kSizeNormal);
        break;
    case command::kDoubleWidth:
        carryOut = SetSizeState(Printer.WidthState, kSizeDouble);
        break;
    default:
        break;
    }
    if (carryOut)
        ExecuteCommand();
    else
        InCommand = false;
}

void tFormatPass::ExecuteCommand()
{
    if (Code == command::kPause) {
        std::int32_t milliseconds = 0;
        Pause = ReadIntegerArgument(Argument, milliseconds) ? milliseconds : 0;
    }
    if (EscapeOutput)
        Printer.CommandMode = kCommandMode;
    Expansion.clear();
    Printer.ExpandCommand(Code, Argument, Expansion);
    if (Printer.ChunkMode != Printer.CommandMode) {
        CloseChunk();
        Printer.ChunkMode = Printer.CommandMode;
    }
    for (const char c : Expansion)
        AppendByte(static_cast<std::uint8_t>(c));
    InCommand = false;
}

void tFormatPass::AppendByte(std::uint8_t byte)
{
    std::int32_t count = 0;
    Printer.PutChar(byte, PutBuffer, count);
    if (count > kPutCharBufferSize)
        count = kPutCharBufferSize;
    Output.Append(PutBuffer.data(), count);
}

void tFormatPass::CloseChunk()
{
    if (Output.Size() == 0)
        return;
    Queue.AddChunk(std::string(reinterpret_cast<const char*>(Output.Data()), static_cast<std::size_t>(Output.Size())),
                   Printer.ChunkMode);
    Output.Clear();
}

}  // namespace format
