// Character translation: the built-in 1251 to 866 conversion, the configured lists of the two
// character sets and their configuration through parameters.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

#include "driver/tests/DeviceTestHost.h"
#include "driver/tests/TestDevices.h"
#include "format/BuiltInTranslate.h"

using namespace device_test;

namespace {

struct Case {
    std::uint8_t In;
    std::uint8_t Out;
};

// Code page 1251 to 866 for the letters outside the two blocks and the blocks' edges.
const Case kCodePageCases[] = {
    {192, 128}, {223, 159}, {224, 160}, {239, 175},  // A..ya, first block: down 64
    {240, 224}, {255, 239},                          // er..ya: down 16
    {168, 240}, {184, 241}, {170, 242}, {186, 243}, {175, 244}, {191, 245},
    {161, 246}, {162, 247}, {178, 73},  {179, 105}, {185, 252},
};

constexpr std::uint8_t kSet = 4;  // the device number whose parameters configure the sets

struct TranslationFixture : ::testing::Test {
    DeviceTestHost Host;

    void SetUp() override
    {
        Host.AddPortDriver("port.dll", AllPortFunctions());
        Host.Bind(kSet, "port.dll", 0);
    }
    // Parameters 3 to 8: select, from, to of character set 0, then of character set 1 ("-":
    // absent).
    std::unique_ptr<ModelDevice> Configured(const std::array<const char*, 6>& texts)
    {
        Host.ClearTexts(kSet);
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (std::string(texts[i]) != "-")
                Host.SetText(kSet, kFirstTranslationParameter + static_cast<std::int32_t>(i), texts[i]);
        return Make<ModelDevice>(kSet);
    }
};

}  // namespace

TEST(BuiltInTranslate, TheCyrillicLettersMoveToCodePage866)
{
    std::set<int> moved;
    for (const Case& c : kCodePageCases) {
        EXPECT_EQ(format::BuiltInTranslate(c.In), c.Out) << int(c.In);
        moved.insert(c.In);
    }
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        if (byte >= 192) {
            EXPECT_EQ(format::BuiltInTranslate(b), byte < 240 ? byte - 64 : byte - 16) << byte;
        } else if (moved.count(byte) == 0) {
            EXPECT_EQ(format::BuiltInTranslate(b), b) << byte << " stays";
        }
    }
}

TEST_F(TranslationFixture, CharacterSet0UsesTheCodePageUntilConfigured)
{
    auto device = Make<ModelDevice>(kSet);
    const Case cases[] = {{192, 128}, {255, 239}, {185, 252}, {178, 73}, {65, 65}, {10, 10}, {169, 169}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(device->TranslateChar(c.In), c.Out) << int(c.In);
}

TEST_F(TranslationFixture, CharacterSet1LeavesEveryByteUnchangedUntilConfigured)
{
    auto device = Make<ModelDevice>(kSet);
    for (const int active : {1, 2, 255}) {
        device->ActiveCharSet = static_cast<std::uint8_t>(active);
        for (int byte = 0; byte < 256; ++byte)
            EXPECT_EQ(device->TranslateChar(static_cast<std::uint8_t>(byte)), byte) << byte;
    }
}

TEST_F(TranslationFixture, ConfiguredListsReplaceTheCodePage)
{
    // From A B C to a b c; everything else stays, even the Cyrillic letters.
    auto device = Configured({"1B 52 07", "41 42 43", "61 62 63", "-", "-", "-"});
    EXPECT_EQ(device->CharSets[0].UseCodePage, 0);
    EXPECT_EQ(device->CharSets[0].SelectSequence.View(), "\x1bR\x07");
    const Case cases[] = {{'A', 'a'}, {'C', 'c'}, {'D', 'D'}, {192, 192}};
    for (const Case& c : cases)
        EXPECT_EQ(device->TranslateChar(c.In), c.Out) << int(c.In);
}

TEST_F(TranslationFixture, APrintableByteNeverBecomesAControlCode)
{
    struct Row {
        const char* From;
        const char* To;
        Case Expected;
    };
    const Row rows[] = {
        {"C0", "01", {192, 95}},  // printable to control: the underscore instead
        {"0A", "0D", {10, 13}},   // control to control is allowed
        {"20", "00", {32, 0}},    // 32 counts as a control code: it may become 0 (dropped)
        {"21", "1F", {33, 95}},
        {"21", "20", {33, 32}},   // 32 itself is no control code as a result
    };
    for (const Row& row : rows) {
        auto device = Configured({"-", row.From, row.To, "-", "-", "-"});
        EXPECT_EQ(device->TranslateChar(row.Expected.In), row.Expected.Out) << row.From << " -> " << row.To;
    }
}

TEST_F(TranslationFixture, CharacterSet0WithListsOfDifferentLengthsKeepsTheCodePage)
{
    auto device = Configured({"-", "C0 C1", "41", "-", "-", "-"});
    EXPECT_EQ(device->CharSets[0].UseCodePage, 1);
    EXPECT_EQ(device->TranslateChar(192), 128);
    EXPECT_EQ(device->TranslateChar(193), 129);
}

TEST_F(TranslationFixture, CharacterSet1WithAShorterToListTranslatesTheRestTo0)
{
    // No length check for character set 1: the third byte has no replacement.
    auto device = Configured({"-", "-", "-", "1B 74 11", "41 42 43 0A", "61 62"});
    device->ActiveCharSet = 1;
    EXPECT_EQ(device->CharSets[1].UseCodePage, 0);
    EXPECT_EQ(device->TranslateChar('A'), 'a');
    EXPECT_EQ(device->TranslateChar('B'), 'b');
    EXPECT_EQ(device->TranslateChar('C'), 95) << "0 for a printable byte becomes the underscore";
    EXPECT_EQ(device->TranslateChar(10), 0) << "a control byte may become 0, which the formatter drops";
    EXPECT_EQ(device->TranslateChar(192), 192);
    EXPECT_EQ(device->CharSets[1].SelectSequence.View(), "\x1bt\x11");
}

TEST_F(TranslationFixture, EmptyListsSwitchTheCodePageOff)
{
    auto device = Configured({"-", "", "", "-", "-", "-"});
    EXPECT_EQ(device->CharSets[0].UseCodePage, 0);
    EXPECT_EQ(device->TranslateChar(192), 192);
}

TEST_F(TranslationFixture, OneListAloneSwitchesCharacterSet0OffOnlyWhenTheLengthsAgree)
{
    struct Row {
        std::array<const char*, 6> Texts;
        std::uint8_t UseCodePage;
    };
    const Row rows[] = {
        {{"-", "41", "-", "-", "-", "-"}, 1},   // one byte against none
        {{"-", "-", "41", "-", "-", "-"}, 1},
        {{"-", "", "-", "-", "-", "-"}, 0},     // both empty
        {{"1B 40", "-", "-", "-", "-", "-"}, 1}, // the select sequence alone changes nothing
    };
    for (const Row& row : rows) {
        auto device = Configured(row.Texts);
        EXPECT_EQ(device->CharSets[0].UseCodePage, row.UseCodePage) << row.Texts[0] << row.Texts[1] << row.Texts[2];
    }
}

TEST_F(TranslationFixture, ConfiguredValuesAreCutToTheirCapacities)
{
    std::string select;
    for (int i = 0; i < 30; ++i)
        select += "1B ";
    // 255 characters of "41" pairs decode to 128 bytes: 127 pairs and a single final digit.
    std::string list;
    while (list.size() < 255)
        list += "41";
    auto device = Configured({select.c_str(), list.c_str(), list.c_str(), "-", "-", "-"});
    EXPECT_EQ(device->CharSets[0].SelectSequence.Size(), 25u);
    EXPECT_EQ(device->CharSets[0].FromChars.Size(), 127u);
    EXPECT_EQ(device->CharSets[0].ToChars.Size(), 127u);
    EXPECT_EQ(device->CharSets[0].UseCodePage, 0);
}

TEST_F(TranslationFixture, ListsAcceptEveryHexNotationAndStopAtTheFirstBadValue)
{
    auto device = Configured({"-", "0x41,0x42 $43", "61 62 63 zz 64", "-", "-", "-"});
    EXPECT_EQ(device->CharSets[0].FromChars.View(), "ABC");
    EXPECT_EQ(device->CharSets[0].ToChars.View(), "abc");
    EXPECT_EQ(device->TranslateChar('B'), 'b');
}
