// One pass of the reference formatter: the grammar byte by byte, the size states, and the
// output collected in a block that grows by 2048 bytes and is copied into a string per chunk.
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "format/Commands.h"
#include "format/tests/reference/ReferenceFormatter.h"

namespace format_reference {
namespace {

using format::TSimplePrinter;
namespace command = format::command;

// The block in which a pass collects output until a chunk closes: 1008 bytes first, or the
// buffer's size rounded up to 2048 less 16, then 2048 bytes more at each growth.
class tReferenceBlock {
public:
    explicit tReferenceBlock(std::int32_t bufferSize) : BufferSize(bufferSize) {}
    ~tReferenceBlock() { std::free(Block); }
    tReferenceBlock(const tReferenceBlock&) = delete;
    tReferenceBlock& operator=(const tReferenceBlock&) = delete;

    void Append(const std::uint8_t* bytes, std::int32_t count)
    {
        if (count <= 0)
            return;
        // Added in 64 bits so the sum cannot overflow before Grow checks it. Growth starts as soon
        // as the length reaches Room: a room of 1008 holds at most 1007 bytes.
        const std::int64_t newLength = std::int64_t{Length} + count;
        if (newLength >= Room)
            Grow(newLength);
        std::memcpy(Block + Length, bytes, static_cast<std::size_t>(count));
        Length = static_cast<std::int32_t>(newLength);
    }
    void Clear() { Length = 0; }
    const std::uint8_t* Data() const { return Block; }
    std::int32_t Size() const { return Length; }

private:
    void Grow(std::int64_t newLength)
    {
        std::int64_t room = Room;
        if (room == 0) {
            room = 1008;
            // For a buffer of 5000 bytes, 7047 / 2048 gives 3, times 2048 is 6144, and less 16 the
            // room is 6128.
            if (BufferSize > 1008)
                room = (std::int64_t{BufferSize} + 2047) / 2048 * 2048 - 16;
        } else {
            room += 2048;
        }
        while (newLength >= room)
            room += 2048;
        if (room > 0x7FFFFFFF)
            throw std::length_error("reference formatter: more than 2 GB of output in one pass");
        // Held apart until checked: when realloc fails the old block stays valid, and Block must
        // still point to it so that the destructor frees it.
        void* grown = std::realloc(Block, static_cast<std::size_t>(room));
        if (grown == nullptr)
            throw std::bad_alloc();
        Block = static_cast<std::uint8_t*>(grown);
        Room = static_cast<std::int32_t>(room);
    }

    std::uint8_t* Block = nullptr;
    std::int32_t Length = 0;
    std::int32_t Room = 0;
    std::int32_t BufferSize;
};

bool IsLineEnd(std::uint8_t byte) { return byte == 0x0D || byte == 0x0A; }

// After a line end the open state differs from both normal and double, so SetSizeState reports a
// change for the next size command of either kind and the command is carried out again.
void EndDoubleSize(std::uint8_t& state)
{
    if (state == format::kSizeDouble)
        state = format::kSizeOpen;
}

bool SetSizeState(std::uint8_t& state, std::uint8_t wanted)
{
    const bool changes = state != wanted;
    state = wanted;
    return changes;
}

class tReferencePass {
public:
    tReferencePass(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size, tReferenceChunks& chunks)
        : Printer(printer), Data(data), Size(size), Chunks(chunks), Output(size)
    {
    }

    // Each turn of the loop is in one of three states: text (InCommand false), the code after an
    // ESC (codeRead false), or the closing ESC of a command whose argument has been read. The size
    // states are not reset here, so they carry over from pass to pass.
    void Run(std::int32_t& position, std::int32_t& pause)
    {
        Printer.ChunkMode = format::kPlainMode;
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
                std::int32_t end = at;
                while (end < Size && Data[end] != command::kEscape)
                    ++end;
                Argument = {reinterpret_cast<const char*>(Data + at), static_cast<std::size_t>(end - at)};
                // Without a closing ESC this is Size, and the loop ends before the command is
                // executed.
                at = end;
            } else {
                ExecuteCommand();
                // Leaves at on the closing ESC, so the next pass reads that ESC as the start of a
                // command.
                if (Pause != 0)
                    break;
                // Skips the closing ESC and the byte after it: in "ab" ESC "W0" ESC "9cd" at goes
                // from 5 to 7, so '9' is consumed and "cd" is text. Comparing the remaining bytes
                // keeps at + 2 from overflowing or passing Size.
                at = Size - at > 2 ? at + 2 : Size;
            }
        }
        position = at;
        Code = command::kEndOfPass;
        // The end of a pass is expanded like a command, so the printer can add bytes to it.
        // CloseChunk has to follow, or the last output would be lost with the block.
        ExecuteCommand();
        CloseChunk();
        pause = Pause;
    }

private:
    void TextByte(std::uint8_t byte)
    {
        const std::uint8_t translated = Printer.TranslateChar(byte);
        if (translated == 0)
            return;
        // Tested on the translated byte, so a character the printer turns into CR or LF ends
        // double size too.
        if (IsLineEnd(translated)) {
            EndDoubleSize(Printer.WidthState);
            EndDoubleSize(Printer.HeightState);
        }
        if (Printer.ChunkMode != format::kPlainMode && Printer.EndModeOnText(Printer.ChunkMode)) {
            // Must precede the mode change, because CloseChunk labels the chunk with the current
            // ChunkMode.
            CloseChunk();
            Printer.ChunkMode = format::kPlainMode;
        }
        AppendByte(translated);
    }

    void CommandCode(std::uint8_t code)
    {
        bool carryOut = true;
        switch (code) {
        case command::kInitialize:
            Printer.WidthState = format::kSizeNormal;
            Printer.HeightState = format::kSizeNormal;
            break;
        case command::kNormalHeight:
            carryOut = SetSizeState(Printer.HeightState, format::kSizeNormal);
            break;
        case command::kDoubleHeight:
            carryOut = SetSizeState(Printer.HeightState, format::kSizeDouble);
            break;
        case command::kNormalWidth:
            carryOut = SetSizeState(Printer.WidthState, format::kSizeNormal);
            break;
        case command::kDoubleWidth:
            carryOut = SetSizeState(Printer.WidthState, format::kSizeDouble);
            break;
        default:
            break;
        }
        // A size command that repeats the state in force is dropped here: ExpandCommand is not
        // called and the chunk mode stays as it is.
        if (carryOut)
            ExecuteCommand();
        else
            InCommand = false;
    }

    void ExecuteCommand()
    {
        if (Code == command::kPause) {
            std::int32_t milliseconds = 0;
            Pause = format::ReadIntegerArgument(Argument, milliseconds) ? milliseconds : 0;
        }
        if (EscapeOutput)
            Printer.CommandMode = format::kCommandMode;
        std::string expansion;
        Printer.ExpandCommand(Code, Argument, expansion);
        // Compared after the expansion, so a CommandMode set by ExpandCommand counts. The chunk is
        // closed even when the expansion is empty, which is why a 'W' with argument 0 still
        // separates the text around it on the escape path.
        if (Printer.ChunkMode != Printer.CommandMode) {
            CloseChunk();
            Printer.ChunkMode = Printer.CommandMode;
        }
        // Expansion bytes go through PutChar but not TranslateChar, and a CR or LF among them does
        // not end double size.
        for (const char c : expansion)
            AppendByte(static_cast<std::uint8_t>(c));
        InCommand = false;
    }

    void AppendByte(std::uint8_t byte)
    {
        format::tPutCharBuffer buffer;
        std::int32_t count = 0;
        Printer.PutChar(byte, buffer, count);
        // PutChar is virtual and sets count itself, so the limit keeps Append from reading past
        // the buffer.
        if (count > format::kPutCharBufferSize)
            count = format::kPutCharBufferSize;
        Output.Append(buffer.data(), count);
    }

    void CloseChunk()
    {
        // A mode change with no bytes collected leaves no empty chunk behind.
        if (Output.Size() == 0)
            return;
        Chunks.push_back({std::string(reinterpret_cast<const char*>(Output.Data()), static_cast<std::size_t>(Output.Size())),
                          Printer.ChunkMode});
        Output.Clear();
    }

    TSimplePrinter& Printer;
    const std::uint8_t* Data;
    std::int32_t Size;
    tReferenceChunks& Chunks;
    tReferenceBlock Output;
    bool EscapeOutput = false;
    bool InCommand = false;
    std::uint8_t Code = 0;
    std::string_view Argument;
    std::int32_t Pause = 0;
};

}  // namespace

void FormatPass(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size, tReferenceChunks& chunks,
                std::int32_t& position, std::int32_t& pause)
{
    // An empty buffer still gets its pass, so the end-of-pass command is expanded for it as well.
    if (data == nullptr || size < 0)
        size = 0;
    tReferencePass pass(printer, data, size, chunks);
    pass.Run(position, pause);
}

}  // namespace format_reference
