// One pass of the formatter.
#include "format/FormatPass.h"

#include "format/Commands.h"
#include "format/TextRuns.h"
#include "format/TextScan.h"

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

tFormatPass::tFormatPass(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue,
                         tPassRoom& room)
    : Printer(printer), Data(data), Size(size), Queue(queue), Output(queue.Open()), Room(room)
{
}

void tFormatPass::SelectTranslation()
{
    Table = &Room.Tables.Translation(Printer);
    TableSet = Printer.ActiveCharSet;
    Scan = ScanFunction(*Table);
}

void tFormatPass::Run(std::int32_t& position, std::int32_t& pause)
{
    Printer.ChunkMode = kPlainMode;
    EscapeOutput = Printer.UsesEscapeOutput();
    Output.SetBufferSize(Size);
    if (Printer.PerByteOperations()) {
        PutCharPerByte = true;
    } else {
        Room.Tables.Check(Printer);
        PutCharPerByte = !Room.Tables.PlainPutChar(Printer);
        SelectTranslation();
    }
    const std::uint8_t* const end = Data + Size;
    std::int32_t at = position < 0 ? 0 : position;
    while (at < Size) {
        const std::uint8_t* escape = nullptr;
        if (PutCharPerByte) {
            escape = FindEscape(Data + at, end);
            const std::int32_t textEnd = escape != nullptr ? static_cast<std::int32_t>(escape - Data) : Size;
            if (textEnd > at)
                TextByteByByte(Data + at, textEnd - at);
        } else {
            escape = TextRun(Data + at, end);
        }
        at = escape != nullptr ? static_cast<std::int32_t>(escape - Data) : Size;
        if (escape == nullptr)
            break;
        // ESC opens a command; ESC as the last byte is dropped.
        Argument = {};
        if (++at == Size)
            break;
        Code = Data[at++];
        if (Code < command::kFirstArgumentCode) {
            CommandCode(Code);
            continue;
        }
        // The argument runs to the next ESC; without one the command is dropped.
        const std::uint8_t* closing = FindEscape(Data + at, end);
        const std::int32_t argumentEnd = closing != nullptr ? static_cast<std::int32_t>(closing - Data) : Size;
        Argument = {reinterpret_cast<const char*>(Data + at), static_cast<std::size_t>(argumentEnd - at)};
        at = argumentEnd;
        if (closing == nullptr)
            break;
        ExecuteCommand();
        if (Pause != 0)
            break;
        // Past the closing ESC and the byte after it.
        at = Size - at > 2 ? at + 2 : Size;
    }
    position = at;
    Code = command::kEndOfPass;
    ExecuteCommand();
    CloseChunk();
    pause = Pause;
}

// Before text goes out: a line end among it ends the double sizes, and text ends a command
// chunk whose mode ends on text.
void tFormatPass::BeforeText(bool lineEnd)
{
    if (lineEnd) {
        EndDoubleSize(Printer.WidthState);
        EndDoubleSize(Printer.HeightState);
    }
    if (Printer.ChunkMode != kPlainMode && Printer.EndModeOnText(Printer.ChunkMode)) {
        CloseChunk();
        Printer.ChunkMode = kPlainMode;
    }
}

const std::uint8_t* tFormatPass::TextRun(const std::uint8_t* from, const std::uint8_t* end)
{
    // The run is scanned in the room the block has.  When that room is too small for what may
    // follow, the run's end is found first and the block grows for the whole run, as much as
    // it would have for the run's bytes appended at once.
    constexpr std::int32_t kLeastRoom = 64;
    while (from < end) {
        const std::int32_t unused = Output.Unused();
        if (end - from > unused && unused < kLeastRoom) {
            const std::uint8_t* escape = FindEscape(from, end);
            AppendText(from, escape != nullptr ? escape : end);
            return escape;
        }
        const std::uint8_t* stretchEnd = end - from > unused ? from + unused : end;
        const std::uint8_t* stop = AppendText(from, stretchEnd);
        if (stop < stretchEnd)
            return stop;
        from = stretchEnd;
    }
    return nullptr;
}

const std::uint8_t* tFormatPass::AppendText(const std::uint8_t* from, const std::uint8_t* end)
{
    if (from == end)
        return end;
    std::uint8_t* out = Output.Reserve(static_cast<std::int32_t>(end - from));
    const tTextScan scan = Scan(*Table, from, end, out);
    if (scan.Written != 0) {
        // The run's bytes are not counted yet, so a command chunk closes before them.  The
        // line ends are looked for only while a double size is on.
        const bool doubled = Printer.WidthState == kSizeDouble || Printer.HeightState == kSizeDouble;
        BeforeText(doubled && HasLineEnd(out, scan.Written));
        Output.Commit(scan.Written);
    }
    return scan.Stop;
}

void tFormatPass::TextByteByByte(const std::uint8_t* text, std::int32_t length)
{
    for (std::int32_t i = 0; i < length; ++i) {
        const std::uint8_t translated = Table != nullptr ? Table->To[text[i]] : Printer.TranslateChar(text[i]);
        if (translated == 0)
            continue;
        BeforeText(IsLineEnd(translated));
        if (PutCharPerByte)
            AppendThroughPutChar(translated);
        else
            Output.AppendByte(translated);
    }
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
}

void tFormatPass::ExecuteCommand()
{
    if (Code == command::kPause) {
        std::int32_t milliseconds = 0;
        Pause = ReadIntegerArgument(Argument, milliseconds) ? milliseconds : 0;
    }
    if (EscapeOutput)
        Printer.CommandMode = kCommandMode;
    std::string& expansion = Room.Expansion;
    expansion.clear();
    Printer.ExpandCommand(Code, Argument, expansion);
    if (Printer.ChunkMode != Printer.CommandMode) {
        CloseChunk();
        Printer.ChunkMode = Printer.CommandMode;
    }
    if (PutCharPerByte) {
        for (const char c : expansion)
            AppendThroughPutChar(static_cast<std::uint8_t>(c));
    } else {
        Output.Append(reinterpret_cast<const std::uint8_t*>(expansion.data()), static_cast<std::int32_t>(expansion.size()));
    }
    // '@', 'A' and '1' select a character set.
    if (Table != nullptr && Printer.ActiveCharSet != TableSet)
        SelectTranslation();
}

void tFormatPass::AppendThroughPutChar(std::uint8_t byte)
{
    std::int32_t count = 0;
    Printer.PutChar(byte, Room.PutBuffer, count);
    if (count > kPutCharBufferSize)
        count = kPutCharBufferSize;
    Output.Append(Room.PutBuffer.data(), count);
}

}  // namespace format
