// TSimplePrinter, the base class of every printer object: it turns a host print buffer (text
// with embedded escape commands) into printer bytes and drives their output.
//
// A print buffer is read in passes.  A pass parses from a position to the end of the buffer,
// or up to a 'W' command with a non-zero pause, translating text bytes, keeping the width and
// height states and having each command expanded; its output collects in chunks that remember
// whether they hold text (mode 0, sent with OutputBytes) or command output (mode 1, sent with
// OutputEscape).  Everything that touches the device is a virtual operation of a derived
// class.  The object takes no lock: its owner calls it under the device's lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/BoundedString.h"
#include "format/CharacterSet.h"
#include "format/FormatterRoom.h"
#include "format/PrintBuffers.h"

namespace format {

constexpr std::size_t kHeaderStringCapacity = 127;

// What PrintCopy keeps of the room of a large print: the copy room up to a megabyte, the output
// room up to four (which a print of a megabyte or two stays below).
constexpr std::size_t kKeptCopyRoom = 1u << 20;
constexpr std::size_t kKeptOutputRoom = 4u << 20;

// The states of WidthState and HeightState.
constexpr std::uint8_t kSizeOpen = 0;     // unknown: the next size command is always sent
constexpr std::uint8_t kSizeDouble = 1;   // until the next line end
constexpr std::uint8_t kSizeNormal = 2;

// Chunk modes.
constexpr std::int32_t kPlainMode = 0;
constexpr std::int32_t kCommandMode = 1;

class TSimplePrinter {
public:
    TSimplePrinter() = default;
    virtual ~TSimplePrinter() = default;
    TSimplePrinter(const TSimplePrinter&) = delete;
    TSimplePrinter& operator=(const TSimplePrinter&) = delete;

    // Writes the printer bytes of one output byte at buffer[count], adding their number to
    // count; at most kPutCharBufferSize bytes in all.  Base: the byte itself.  The formatter
    // asks it once for every byte whenever the character sets change; while it writes each
    // byte as it is, output is appended in bulk without calling it (see PerByteOperations).
    virtual void PutChar(std::uint8_t byte, tPutCharBuffer& buffer, std::int32_t& count);
    // Runs one pass from position into room (emptied first) and hands out the pass's whole
    // output as one block (chunk modes dropped), valid until room changes; memory is null and
    // length 0 when the pass produced no bytes.  position comes back where the pass stopped,
    // pause with the pause of the 'W' that ended it, or 0.
    virtual void RenderToMemory(const std::uint8_t* data, std::int32_t size, tPrintBuffers& room,
                                const std::uint8_t*& memory, std::int32_t& length, std::int32_t& position,
                                std::int32_t& pause);
    // Runs one pass from position and appends its chunks to queue; position and pause as for
    // RenderToMemory.  A negative size counts as 0, a negative position as 0.
    virtual void FormatBuffer(const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue,
                              std::int32_t& position, std::int32_t& pause);
    // Whether command output goes through OutputEscape; the same answer for the object's
    // whole life.  Base: false.
    virtual bool UsesEscapeOutput() const;
    // Whether a text byte ends a chunk of the given command mode.  Base: true.
    virtual bool EndModeOnText(std::int32_t chunkMode) const;
    // Sends command output through the escape channel.  Base: sends nothing, answers false.
    virtual bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t chunkMode);
    // Waits milliseconds (called with a positive value only).
    virtual void Delay(std::int32_t milliseconds) = 0;
    // Replaces expansion with the printer bytes of command code with argument; an empty
    // expansion prints nothing.  Answers every code 0 to 255.  Base: the base command table.
    virtual void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion);
    // Sends plain output; answers whether it succeeded.
    virtual bool OutputBytes(const std::uint8_t* data, std::int32_t length) = 0;
    // Fills the working copy of the status record (16 bytes).  Base: does nothing.
    virtual void FillStatus(std::uint8_t* status);
    // Cancels output in progress.  Base: does nothing.
    virtual void CancelOutput(std::uint8_t how);
    // Maps one text byte; 0 drops it.  Base: the byte unchanged.  The answer may depend on the
    // byte, ActiveCharSet and CharSets only: the formatter keeps the answers for all 256 bytes
    // in a table per character set in force, built again when CharSets change (they are
    // compared at the start of every pass), unless PerByteOperations says otherwise.
    virtual std::uint8_t TranslateChar(std::uint8_t byte);
    // Whether the formatter must call TranslateChar for every text byte and PutChar for every
    // output byte, because their answers depend on more than the byte and the character sets.
    // Base: false.
    virtual bool PerByteOperations() const;
    // Prints a host print buffer pass by pass, pausing where a 'W' command asks.  A failed
    // write ends the print at once: nothing more of the buffer is sent and no pause is taken.
    // Answers whether every chunk was sent.  A negative size, or a null data with a positive
    // size, answers false without output; size 0 answers true without output.
    virtual bool Print(const std::uint8_t* data, std::int32_t size);

    // Prints a copy of a host's print buffer of size bytes (size > 0): copyInto(room) writes
    // them into the printer's copy room (or room of its own while a print of the same printer
    // holds that one, from inside an output operation), and Print runs on the copy.  An
    // exception of copyInto leaves before anything is printed, the room given back.  After
    // the print, the kept copy room above kKeptCopyRoom and the formatter's output room above
    // kKeptOutputRoom are given back (ReleaseFormatterRoomAbove).
    template <class CopyInto>
    bool PrintCopy(std::int32_t size, CopyInto&& copyInto)
    {
        const tCopyRoom room(*this, static_cast<std::size_t>(size));
        copyInto(room.Data());
        return Print(room.Data(), size);
    }
    // Sends bytes as command output: through OutputEscape with mode 1 when UsesEscapeOutput,
    // else through OutputBytes; answers that call's result.
    bool SendCommandBytes(const std::uint8_t* data, std::int32_t length);

    std::uint32_t LineSpeed = 0;              // serial line speed, for the port driver
    std::uint8_t WidthState = kSizeOpen;
    std::uint8_t HeightState = kSizeOpen;
    std::uint8_t ActiveCharSet = 0;           // 0 or 1
    tBoundedString<kHeaderStringCapacity> HeaderString;  // sent by '1' after character set 0
    std::array<tCharacterSet, 2> CharSets{};
    std::uint8_t FeedLineCount = 0;           // line ends sent by the base '7'
    std::uint8_t CheckDSR = 0;
    std::uint8_t CheckCTS = 0;
    std::int32_t CommandMode = kPlainMode;    // mode of command output; 1 once a command ran
                                              // while UsesEscapeOutput answered true
    std::int32_t ChunkMode = kPlainMode;      // mode of the bytes now being collected

private:
    // The copy room of one PrintCopy, sized to its buffer.  Only the print that borrowed the
    // printer's kept room gives the excess back, when it ends.
    class tCopyRoom {
    public:
        tCopyRoom(TSimplePrinter& printer, std::size_t size);
        ~tCopyRoom();  // not copyable, as its borrowed room is not

        std::uint8_t* Data() const { return Room->data(); }

    private:
        TSimplePrinter& Printer;
        const tBorrowed<std::vector<std::uint8_t>> Room;
    };

    // Gives the formatter's output room and a command expansion's room back when either holds
    // more than bytes, so that one very large print does not keep its memory for the printer's
    // life.
    void ReleaseFormatterRoomAbove(std::size_t bytes);

    bool PrintThroughChunks(const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue);
    bool PrintThroughMemory(const std::uint8_t* data, std::int32_t size, tPrintBuffers& room);

    tFormatterRoom Room;  // kept from print to print (FormatterRoom.h)
};

}  // namespace format
