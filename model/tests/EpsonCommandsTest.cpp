// The SP-298 model's command bytes, from the printer model's own ExpandCommand alone and within
// whole prints, and its settings.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

#include "format/DeviceDefaults.h"
#include "model/EpsonCommands.h"
#include "model/EpsonPrinter.h"
#include "model/EpsonSettings.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tests/support/HexText.h"

using namespace model;
using testing_support::HexText;

namespace {

// The SP-298 printer model without a port, set as it loads with no configuration (print mode
// base 1, header ESC ! 1); what it would send goes into Sent.
class RecordingPrinter : public tEpsonPrinter {
public:
    // Escape selects the output path that Print takes. FormFeedOption is not set here and keeps
    // the class default of 0.
    explicit RecordingPrinter(bool escape = false) : Escape(escape)
    {
        PrintModeBase = 1;
        HeaderString.Store("\x1B\x21\x01");
    }
    bool Escape;
    // One entry per output call, in order, so a test can check how a print was split as well as
    // its bytes.
    std::vector<std::pair<std::int32_t, std::string>> Sent;  // mode, bytes

    bool UsesEscapeOutput() const override { return Escape; }
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t mode) override
    {
        // The bytes are copied, so an entry stays valid whatever the caller does with its buffer
        // afterwards.
        Sent.emplace_back(mode, std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
        return true;
    }
    // Plain output is recorded as mode 0, which puts both paths in the same list.
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override { return OutputEscape(data, length, 0); }
    // Does nothing, so delays in a print do not slow the tests.
    void Delay(std::int32_t) override {}

    std::string PrintHex(const std::string& buffer)
    {
        // Only the record is cleared. Width and height states stay as the last print left them,
        // which the test of modes across buffers relies on.
        Sent.clear();
        EXPECT_TRUE(Print(reinterpret_cast<const std::uint8_t*>(buffer.data()), static_cast<std::int32_t>(buffer.size())));
        std::string all;
        for (const auto& chunk : Sent)
            all += chunk.second;
        return HexText(all);
    }
    // The model's expansion of code in the given settings and size states.
    std::string ExpandHex(std::uint8_t code, std::string_view argument, const EpsonState& state)
    {
        // ExpandCommand reads these members and takes no state argument, so they are set first.
        // They keep these values after the call.
        PrintModeBase = state.PrintModeBase;
        FormFeedOption = state.FormFeedOption;
        WidthState = state.WidthState;
        HeightState = state.HeightState;
        // The filler shows up if a command returns without setting the string. An empty start
        // would look like a valid empty expansion.
        std::string expansion = "untouched";
        ExpandCommand(code, argument, expansion);
        return HexText(expansion);
    }
};

// Print mode base 1, form feed option 0, normal width and height.
const EpsonState kNormal{1, 0, 2, 2};

}  // namespace

TEST(EpsonCommands, PrintModeFollowsTheStates)
{
    testing_support::FakeErrorLibrary errors;
    RecordingPrinter printer;
    struct Row { std::uint8_t Base, Width, Height; const char* Expected; };
    // The last byte is the base with 0x20 for width and 0x10 for height: base 1 with both doubled
    // gives 0x31. State 0 doubles just as 1 does, so {1, 2, 0} gives 0x11.
    const Row rows[] = {
        {1, 1, 2, "1B 21 21"}, {1, 1, 1, "1B 21 31"}, {1, 2, 1, "1B 21 11"}, {1, 2, 2, "1B 21 01"},
        {1, 2, 0, "1B 21 11"}, {0, 0, 0, "1B 21 30"}, {0, 2, 2, "1B 21 00"},
    };
    // All four size codes must give the same bytes, because the expansion looks at the states and
    // not at which code arrived.
    for (const Row& row : rows)
        for (std::uint8_t code : {'2', '3', '4', '5'})
            EXPECT_EQ(printer.ExpandHex(code, "", EpsonState{row.Base, 0, row.Width, row.Height}), row.Expected)
                << code << ": base " << int(row.Base) << ", width " << int(row.Width) << ", height " << int(row.Height);
}

TEST(EpsonCommands, ArgumentAndFixedCommands)
{
    testing_support::FakeErrorLibrary errors;
    RecordingPrinter printer;
    struct Row { std::uint8_t Code; const char* Argument; std::uint8_t FormFeed; const char* Expected; };
    // Counts above 255 are capped at FF, and negative or unreadable ones send nothing. For V, a
    // readable number other than 1 selects pin 0, while an unreadable one sends no pulse at all.
    const Row rows[] = {
        {'P', "3", 0, "1B 64 03"}, {'P', "0", 0, "1B 64 00"}, {'P', "255", 0, "1B 64 FF"},
        {'P', "256", 0, "1B 64 FF"}, {'P', "300", 0, "1B 64 FF"}, {'P', "2147483647", 0, "1B 64 FF"},
        {'P', "-1", 0, ""}, {'P', "-300", 0, ""}, {'P', "abc", 0, ""}, {'P', "", 0, ""},
        {'V', "1", 0, "1B 70 01 30 EF"}, {'V', "0", 0, "1B 70 00 30 EF"}, {'V', "5", 0, "1B 70 00 30 EF"},
        {'V', "-1", 0, "1B 70 00 30 EF"}, {'V', "", 0, ""}, {'V', "x", 0, ""},
        {'<', "", 0, "1B 70 00 30 EF"}, {'7', "", 0, "1B 46 00 0C 1B 71"}, {'9', "", 0, "1B 46 00 0C 1B 71"},
        {'9', "", 1, "1B 46 01 0C 1B 71"}, {'=', "", 0, ""}, {'Q', "any", 0, ""},
        // Codes the model leaves to the base table.
        {'1', "", 0, "1B 21 01"},  // character set 0's selection (none here), then the header
        {':', "", 0, "07"}, {'T', "1B 40", 0, "1B 40"}, {'@', "", 0, ""}, {'A', "", 0, ""}, {'W', "250", 0, ""},
        {0xA0, "", 0, ""}, {0x00, "", 0, ""}, {0xFF, "", 0, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(printer.ExpandHex(row.Code, row.Argument, EpsonState{1, row.FormFeed, 2, 2}), row.Expected)
            << row.Code << " " << row.Argument;
    std::string expansion;
    // The rows above cannot tell an empty expansion by the model from one by the base table, as
    // with '@'. Calling the table directly shows that it declines these codes.
    for (int code : {int{'1'}, int{':'}, int{'@'}, int{'A'}, int{'T'}, int{'W'}, 0xA0, 0x00, 0xFF})
        EXPECT_FALSE(ExpandEpsonCommand(static_cast<std::uint8_t>(code), "", kNormal, expansion)) << code << " belongs to the base table";
}

TEST(EpsonCommands, TheWholeSampleSlipOnBothPaths)
{
    // The literals are split because a hex escape takes in every hex digit that follows, so the 1,
    // A and B would join the 1B. The text contains a zero byte, hence the length from sizeof, less
    // the terminator.
    static const char raw[] = "\x1B" "1AB\r\n\x1B" "5C\r\n\x1B" "P2\x1B" "\x00" "\x1B" "9";
    const std::string buffer(raw, sizeof raw - 1);
    ASSERT_EQ(buffer.size(), 18u);
    // In order: the header for 1, AB and its line end, double width for 5, C and its line end, a
    // feed of 2 lines, then the end of form. The ESC 00 after P2 adds no bytes of its own.
    const char* expected = "1B 21 01 41 42 0D 0A 1B 21 21 43 0D 0A 1B 64 02 1B 46 00 0C 1B 71";
    testing_support::FakeErrorLibrary errors;

    RecordingPrinter plain(false);
    EXPECT_EQ(plain.PrintHex(buffer), expected);
    ASSERT_EQ(plain.Sent.size(), 1u) << "one block through Print";

    RecordingPrinter escape(true);
    EXPECT_EQ(escape.PrintHex(buffer), expected);
    std::vector<std::pair<std::int32_t, std::string>> chunks;
    for (const auto& chunk : escape.Sent)
        chunks.emplace_back(chunk.first, HexText(chunk.second));
    // Command bytes go out in mode 1 and text in mode 0. The feed and the end of form share a
    // block because no text lies between them.
    EXPECT_EQ(chunks, (std::vector<std::pair<std::int32_t, std::string>>{
                          {1, "1B 21 01"}, {0, "41 42 0D 0A"}, {1, "1B 21 21"}, {0, "43 0D 0A"},
                          {1, "1B 64 02 1B 46 00 0C 1B 71"}}));
}

TEST(EpsonCommands, ModesAcrossBuffersAndOnANewPrinter)
{
    testing_support::FakeErrorLibrary errors;
    RecordingPrinter printer;
    // Code 4 makes only the width normal. The height has not been set yet and counts as doubled,
    // so the mode byte is 01 with 10 added.
    EXPECT_EQ(printer.PrintHex("\x1B" "4"), "1B 21 11") << "height still open on a new printer";
    // Code 5 gives 21 and not 31, so code 1 has also settled the height that was open before. Then
    // 3 adds the height bit, 4 drops the width bit and 2 drops the height bit, ending at 01. The
    // later prints start from that state, so the order of these checks matters.
    EXPECT_EQ(printer.PrintHex("\x1B" "1\x1B" "5\x1B" "3\x1B" "4\x1B" "2"),
              "1B 21 01 1B 21 21 1B 21 31 1B 21 11 1B 21 01");
    EXPECT_EQ(printer.PrintHex("\x1B" "5x\n\x1B" "3"), "1B 21 21 78 0A 1B 21 31") << "the line end reopens the width";
    EXPECT_EQ(printer.PrintHex("\x1B" "3"), "") << "states carry over: already double height";
}

TEST(EpsonSettings, ParametersAndTheirDefaults)
{
    // A row's integer that is present but no number: the reader answers true and writes nothing,
    // as the parameter library does.
    constexpr std::int32_t kNoNumber = std::numeric_limits<std::int32_t>::min();
    struct Row {
        const char* Why;
        std::map<std::int32_t, std::int32_t> Ints;
        std::map<std::int32_t, std::string> Texts;
        std::uint32_t LineSpeed;
        std::uint8_t PrintModeBase;
        const char* Header;
        std::uint8_t FormFeed;
    };
    const Row rows[] = {
        {"nothing configured", {}, {}, 9600, 1, "1B 21 01", 0},
        {"speed index 0", {{0, 0}}, {}, 1200, 1, "1B 21 01", 0},
        {"speed index 4", {{0, 4}}, {}, 19200, 1, "1B 21 01", 0},
        {"speed index 7 keeps the device default", {{0, 7}}, {}, 4800, 1, "1B 21 01", 0},
        {"negative speed index", {{0, -1}}, {}, 4800, 1, "1B 21 01", 0},
        {"print mode 2", {{2, 2}}, {}, 9600, 0, "1B 21 00", 0},
        {"print mode 1", {{2, 1}}, {}, 9600, 1, "1B 21 01", 0},
        {"header text", {}, {{1, "1B 40 1B 21 00"}}, 9600, 1, "1B 40 1B 21 00", 0},
        {"header that stops decoding", {}, {{1, "1B 4G"}}, 9600, 1, "1B", 0},
        {"empty header", {}, {{1, ""}}, 9600, 1, "", 0},
        {"form feed option 1", {{9, 1}}, {}, 9600, 1, "1B 21 01", 1},
        {"form feed option 2", {{9, 2}}, {}, 9600, 1, "1B 21 01", 0},
        // A value that is no number leaves the integer untouched and means the parameter's
        // default, whatever the parameter read before it gave.
        {"speed that is no number", {{0, kNoNumber}}, {}, 9600, 1, "1B 21 01", 0},
        {"print mode that is no number after speed 1", {{0, 1}, {2, kNoNumber}}, {}, 2400, 1, "1B 21 01", 0},
        {"print mode that is no number after speed 3", {{0, 3}, {2, kNoNumber}}, {}, 9600, 1, "1B 21 01", 0},
        {"form feed that is no number after print mode 1", {{2, 1}, {9, kNoNumber}}, {}, 9600, 1, "1B 21 01", 0},
    };
    for (const Row& row : rows) {
        std::vector<std::int32_t> order;
        ParameterSource source{
            [&](std::int32_t n, std::int32_t& v) {
                order.push_back(n);
                auto it = row.Ints.find(n);
                if (it == row.Ints.end())
                    return false;
                if (it->second != kNoNumber)
                    v = it->second;
                return true;
            },
            [&](std::int32_t n, std::string& t) {
                order.push_back(n);
                auto it = row.Texts.find(n);
                if (it == row.Texts.end())
                    return false;
                t = it->second;
                return true;
            }};
        const EpsonSettings s = ReadEpsonSettings(source, format::kDefaultLineSpeed, [&] { order.push_back(-38); });
        EXPECT_EQ(s.LineSpeed, row.LineSpeed) << row.Why;
        EXPECT_EQ(s.PrintModeBase, row.PrintModeBase) << row.Why;
        EXPECT_EQ(HexText(s.HeaderString), row.Header) << row.Why;
        EXPECT_EQ(s.FormFeedOption, row.FormFeed) << row.Why;
        EXPECT_EQ(order, (std::vector<std::int32_t>{0, 2, 1, -38, 9})) << row.Why << " (-38: the character sets)";
    }
}

TEST(EpsonSettings, AHeaderIsCutTo127Bytes)
{
    std::string longHeader;
    for (int i = 0; i < 200; ++i)
        longHeader += "41 ";
    ParameterSource source{[](std::int32_t, std::int32_t&) { return false; },
                           [&](std::int32_t, std::string& t) {
                               t = longHeader;
                               return true;
                           }};
    EXPECT_EQ(ReadEpsonSettings(source, format::kDefaultLineSpeed).HeaderString, std::string(127, 'A'));
}
