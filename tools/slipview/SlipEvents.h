// What the printer does with a byte stream, one event at a time: the decoder's output, read by
// the transcript writer and the renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace slipview {

struct EscPosCommand;

enum class EventKind {
    Text,            // printable bytes in the print mode and code table in force
    PrintMode,       // ESC ! n
    Initialize,      // ESC @: print mode back to 0
    CarriageReturn,  // CR
    LineFeed,        // LF
    Feed,            // ESC d n: print and feed n lines
    EndOfForm,       // ESC F f, FF, ESC q
    FormFeed,        // FF on its own
    Pulse,           // ESC p m t1 t2
    Bell,            // BEL
    Command,         // another ESC/POS command of the table (Command says which)
    StatusRequest,   // a request the printer answers (DLE EOT n, DLE ENQ n, GS r n, GS I n,
                     // GS a n): Bytes are the whole command, Name what it asks
    CommandData,     // the next piece of the data of a command too long to hold whole (its
                     // Command, Name); DataLeft counts the bytes after this piece
    Unknown,         // bytes that are no command and no text
    Truncated,       // a command cut off by the end of the stream
};

struct SlipEvent {
    EventKind Kind;
    std::size_t Offset;      // of the first byte in the stream
    std::string_view Bytes;  // all bytes of the event (the text itself for Text)
    std::uint8_t Mode;       // Text: mode in force; PrintMode: the new mode
    std::uint8_t Arg[3];     // Feed: n; EndOfForm: f; Pulse: m, t1, t2
    const char* Name;        // Command and Truncated: what the command is
    const EscPosCommand* Command = nullptr;  // the table's entry of a command, else nullptr
    std::uint8_t CodeTable = 0;      // Text: the ESC t number in force
    std::uint64_t DataLeft = 0;      // Command, CommandData: data bytes still to come in
                                     // CommandData events (a command too long to hold whole)
};

using EventSink = std::function<void(const SlipEvent&)>;

}  // namespace slipview
