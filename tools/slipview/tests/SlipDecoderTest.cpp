// The decoder on the command set, on text, and on streams that are cut off or make no sense.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipview/SlipDecoder.h"
#include "tools/slipview/tests/Slips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

// Spells the decoder's events as short strings, so that the decoding of a stream can be compared
// with one literal. Decode runs DecodeSlip over the bytes, names each event through KindName and
// checks on the way that the events join up from the first byte to the last. The table test
// compares the spelling for chosen streams; the random test drops it and relies on the checks
// inside Decode.
const char* KindName(EventKind k)
{
    switch (k) {
    case EventKind::Text: return "Text";
    case EventKind::PrintMode: return "PrintMode";
    case EventKind::Initialize: return "Initialize";
    case EventKind::CarriageReturn: return "CR";
    case EventKind::LineFeed: return "LF";
    case EventKind::Feed: return "Feed";
    case EventKind::EndOfForm: return "EndOfForm";
    case EventKind::FormFeed: return "FormFeed";
    case EventKind::Pulse: return "Pulse";
    case EventKind::Bell: return "Bell";
    case EventKind::Command: return "Command";
    case EventKind::StatusRequest: return "StatusRequest";
    case EventKind::CommandData: return "CommandData";
    case EventKind::Unknown: return "Unknown";
    case EventKind::Truncated: return "Truncated";
    }
    // The switch has no default, so a compiler that warns of unhandled enumerators can point here
    // when a kind is added.
    return "?";
}

// Each event as Kind(length)[mode or arguments], joined with spaces.
std::string Decode(const std::string& bytes)
{
    std::string out;
    std::size_t next = 0;
    DecodeSlip(bytes, [&](const SlipEvent& e) {
        EXPECT_EQ(e.Offset, next) << "events must cover the stream without gaps";
        // Taken from the event's own offset and not summed up, so one gap fails once and later
        // events are still compared with their neighbours.
        next = e.Offset + e.Bytes.size();
        if (!out.empty())
            out += ' ';
        out += KindName(e.Kind);
        out += '(' + std::to_string(e.Bytes.size()) + ')';
        // The mode is spelled in decimal: print mode 0x21 gives m33, and the text after it carries
        // the same m33.
        if (e.Kind == EventKind::Text || e.Kind == EventKind::PrintMode)
            out += 'm' + std::to_string(e.Mode);
        if (e.Kind == EventKind::Feed || e.Kind == EventKind::EndOfForm)
            out += 'a' + std::to_string(e.Arg[0]);
        // Pin, on time and off time: Pulse(1) is spelled a1,48,239, from 0x30 and 0xEF.
        if (e.Kind == EventKind::Pulse)
            out += 'a' + std::to_string(e.Arg[0]) + ',' + std::to_string(e.Arg[1]) + ',' +
                   std::to_string(e.Arg[2]);
    });
    // Catches bytes left over after the last event, which the check inside the callback cannot
    // see.
    EXPECT_EQ(next, bytes.size());
    return out;
}

struct Case {
    const char* Name;
    // A std::string, because many streams hold NUL bytes, where a plain C string would end.
    std::string Bytes;
    const char* Events;
};

TEST(SlipDecoder, DecodesEachStreamIntoItsEvents)
{
    // The same lead can decode in two ways. ESC F 0 followed by Z can no longer become an end of
    // form, so it is a Command of 3 bytes and Z is text. ESC F 0 FF ESC at the end of the stream
    // still could, so all 5 bytes are one Truncated event.
    const Case cases[] = {
        {"sample slip", SampleSlip(),
         "PrintMode(3)m1 Text(2)m1 CR(1) LF(1) PrintMode(3)m33 Text(1)m33 CR(1) LF(1) Feed(3)a2 "
         "EndOfForm(6)a0"},
        {"empty stream", "", ""},
        {"mode carries over to text until reset", PrintMode(0x30) + "x" + Esc('@') + "y",
         "PrintMode(3)m48 Text(1)m48 Initialize(2) Text(1)m0"},
        {"Cyrillic text is one run", "\x8F\xE0\xA8\xA2\xA5\xE2 AB", "Text(9)m0"},
        {"bell and lone form feed", Byte(0x07) + Byte(0x0C), "Bell(1) FormFeed(1)"},
        {"drawer pulse pin 1", Pulse(1), "Pulse(5)a1,48,239"},
        {"end of form option 1", EndOfForm(1), "EndOfForm(6)a1"},
        {"end-of-form lead without its tail", Esc('F', Byte(0)) + "Z", "Command(3) Text(1)m0"},
        {"end-of-form tail alone", Esc('q'), "Command(2)"},
        {"named ESC/POS commands", Esc('E', Byte(1)) + Esc('a', Byte(1)) + Byte(0x1D) + "V" + Byte(66) +
                                       Byte(3) + Byte(0x09),
         "Command(3) Command(3) Command(4) Command(1)"},
        {"unknown control bytes are one run", Byte(0x00) + Byte(0x01) + Byte(0x7F) + "A",
         "Unknown(3) Text(1)m0"},
        {"unknown ESC code", Esc('Z') + "A", "Unknown(2) Text(1)m0"},
        // Cut off at the end of the stream.
        {"lone ESC", Byte(0x1B), "Truncated(1)"},
        {"print mode without n", "A" + Esc('!'), "Text(1)m0 Truncated(2)"},
        {"feed without n", Esc('d'), "Truncated(2)"},
        {"pulse without times", Esc('p', Byte(0)), "Truncated(3)"},
        {"end of form without ESC q", Esc('F', Byte(0)) + Byte(0x0C) + Byte(0x1B), "Truncated(5)"},
        {"named command without argument", Esc('E'), "Truncated(2)"},
        {"GS without code", Byte(0x1D), "Truncated(1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.Bytes), c.Events) << c.Name;
}

TEST(SlipDecoder, CoversEveryByteOfRandomStreams)
{
    // A fixed seed, so that a failing stream comes back on the next run.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const std::size_t length = round % 64;
        for (std::size_t i = 0; i < length; ++i) {
            // Unsigned arithmetic wraps at 32 bits by definition; the byte is taken from bits 16
            // to 23 because the low bits of such a generator repeat after short periods.
            seed = seed * 1103515245u + 12345u;
            // Of the 256 values, 0 to 63 become ESC, 64 to 79 become GS, and 80 to 255 stand for
            // themselves.
            const unsigned pick = (seed >> 16) & 0xFF;
            // Command lead bytes often, so that commands are cut in every place.
            bytes += Byte(pick < 64 ? 0x1B : pick < 80 ? 0x1D : pick);
        }
        Decode(bytes);  // checks coverage
    }
}

}  // namespace
