// The warnings of print --text: characters that the active character set passes unchanged
// into code page 866 (or turns into '_'), found where the formatter treats bytes as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipctl/CharacterSets.h"
#include "tools/slipctl/TextNotation.h"
#include "tools/slipctl/TranslationWarnings.h"

namespace {

// "line:column" of every warning of the text.
std::vector<std::string> Warned(const std::string& text, const slipctl::CharacterSets& sets)
{
    // One object is fed the whole text: the meaning of a byte depends on the commands before it,
    // such as a character set chosen earlier or an argument still open.
    slipctl::TranslationWarnings warnings(sets);
    const auto result = slipctl::ConvertText(text, [&](const slipctl::ConvertedByte& b) { warnings.Feed(b); });
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. After a failed conversion the places found so far are still
    // returned.
    EXPECT_TRUE(result.Ok) << result.Message;
    std::vector<std::string> places;
    // Kept() holds at most kKept warnings, so a text with more of them would give a shorter list
    // here than Count() reports.
    for (const auto& warning : warnings.Kept())
        places.push_back(std::to_string(warning.Line) + ":" + std::to_string(warning.Column));
    return places;
}

using Places = std::vector<std::string>;

}  // namespace

TEST(TranslationWarnings, OnlyTextThatPrintsAsAnotherCharacter)
{
    const slipctl::CharacterSets defaults = slipctl::DefaultCharacterSets();
    struct Row { const char* Why; std::string Text; Places Expected; };
    // Columns count the characters of the source text, not its UTF-8 bytes and not the converted
    // bytes. "{ESC}" takes five columns, so in "{ESC}P1{ESC}««" the P is at 6, the 1 at 7, the
    // second {ESC} at 8 to 12 and the two « at 13 and 14; only 14 is warned of. Literals such as
    // "\xC2\xAB" "b" are split because a \x escape takes in every hex digit that follows it.
    const Row rows[] = {
        {"Cyrillic, Ё and № translate", "\xD0\x90\xD1\x8F\xD0\x81\xE2\x84\x96", {}},
        {"« € ° and a non-breaking space pass unchanged", "a\xC2\xAB" "b\n\xE2\x82\xAC\xC2\xB0\xC2\xA0",
         {"1:2", "2:1", "2:2", "2:3"}},
        {"a byte written as \\xHH is meant as it is", "\\xAB\\xB0", {}},
        {"the argument of a command is no text", "{ESC}T\xC2\xAB{ESC}\xC2\xAB" "x", {}},
        {"the byte after an argument's closing ESC is dropped", "{ESC}P1{ESC}\xC2\xAB\xC2\xAB", {"1:14"}},
        {"a pause ends the pass at its ESC, so the next byte is a code", "{ESC}W5{ESC}A\xD0\x90", {"1:14"}},
        {"a zero pause does not", "{ESC}W0{ESC}A\xD0\x90", {}},
        {"character set 1 leaves Cyrillic unchanged", "\xD0\x90{ESC}A\xD0\x91{ESC}@\xD0\x92", {"1:8"}},
        {"ESC 1 selects character set 0", "{ESC}A{ESC}1\xD0\x90", {}},
        {"ESC ESC is a command of its own", "{ESC}{ESC}\xC2\xAB", {"1:11"}},
    };
    for (const Row& row : rows) {
        // Names the row in a failure message, as the expected places alone do not tell which rule
        // was broken.
        SCOPED_TRACE(row.Why);
        EXPECT_EQ(Warned(row.Text, defaults), row.Expected);
    }
}

TEST(TranslationWarnings, ConfiguredListsAndTheWarningText)
{
    const std::string from = "\xAB";  // « becomes "
    const std::string to = "\"";
    // In code page 1251 0xC0 is А and 0xC1 is Б. Just the first has a partner in the shorter list
    // below: 0x80, which is А in code page 866.
    const std::string from1 = "\xC0\xC1";
    const std::string to1 = "\x80";
    // Entries 1 and 2 are the from and to lists of character set 0, entries 4 and 5 those of set
    // 1; a null entry is a parameter that is not configured.
    const std::string* parameters[6] = {nullptr, &from, &to, nullptr, &from1, &to1};
    const slipctl::CharacterSets sets = slipctl::CharacterSetsFrom(parameters);
    // « at column 1 becomes a plain quotation mark and is not warned of. А at column 2 stays 0xC0,
    // since configured lists take the place of the code page conversion in set 0.
    EXPECT_EQ(Warned("\xC2\xAB\xD0\x90", sets), (Places{"1:2"})) << "lists: А is not in them";
    // {ESC} fills columns 1 to 5 and the command letter 6, so А is at 7 and Б at 8. А becomes 0x80
    // and prints as itself.
    EXPECT_EQ(Warned("{ESC}A\xD0\x90\xD0\x91", sets), (Places{"1:8"})) << "Б has no replacement: '_'";

    slipctl::TranslationWarnings warnings(slipctl::DefaultCharacterSets());
    slipctl::ConvertText("\xC2\xB0", [&](const slipctl::ConvertedByte& b) { warnings.Feed(b); });
    // ASSERT, since the next line reads element 0, which must exist.
    ASSERT_EQ(warnings.Kept().size(), 1u);
    EXPECT_EQ(warnings.Kept()[0].Text, "'\xC2\xB0' (U+00B0) reaches the printer as 0xB0, which code page 866 prints as '\xE2\x96\x91'");

    // 30 warnings exceed what is kept: Count() goes on counting while Kept() stops at its limit.
    // The limit must stay at or below 30 for this test to reach it.
    slipctl::TranslationWarnings many(slipctl::DefaultCharacterSets());
    std::string quotes;
    for (int i = 0; i < 30; ++i)
        quotes += "\xC2\xAB";
    slipctl::ConvertText(quotes, [&](const slipctl::ConvertedByte& b) { many.Feed(b); });
    EXPECT_EQ(many.Count(), 30u);
    EXPECT_EQ(many.Kept().size(), slipctl::TranslationWarnings::kKept);
}

TEST(CharacterSets, TheDriversTranslation)
{
    const slipctl::CharacterSets defaults = slipctl::DefaultCharacterSets();
    // the built-in conversion's own edge cases (format/BuiltInTranslate.h)
    struct Row { std::uint8_t In, Out; };
    // The first four rows change: 192 to 128 is А and 255 to 239 is я, the ends of the alphabet,
    // 185 to 252 is №, and 178, the Cyrillic І, becomes the Latin I. The last three, a Latin
    // letter, a line feed and ©, stay as they are.
    for (const Row row : {Row{192, 128}, Row{255, 239}, Row{185, 252}, Row{178, 73}, Row{65, 65}, Row{10, 10}, Row{169, 169}})
        EXPECT_EQ(slipctl::Translate(defaults.Set[0], row.In), row.Out) << int(row.In);
    EXPECT_EQ(slipctl::Translate(defaults.Set[1], 192), 192) << "set 1 unconfigured leaves every byte";

    // The lists pair by position: 0xC0 with 0x01 and 0x0A with 0x0D. The first pair would turn a
    // printable byte into a control code and gives '_' instead; the second starts from a control
    // code and is carried out.
    const std::string from = "\xC0\x0A";
    const std::string to = "\x01\x0D";
    const std::string* parameters[6] = {nullptr, &from, &to, nullptr, nullptr, nullptr};
    const slipctl::CharacterSets lists = slipctl::CharacterSetsFrom(parameters);
    EXPECT_FALSE(lists.Set[0].UseCodePage);
    EXPECT_EQ(slipctl::Translate(lists.Set[0], 0xC0), '_') << "a printable byte never becomes a control code";
    EXPECT_EQ(slipctl::Translate(lists.Set[0], 0x0A), 0x0D);
    const std::string shortTo = "\x80";
    // Two bytes against one. Set 0 then ignores both lists, unlike set 1 in the test above, where
    // the byte without a partner becomes '_'.
    const std::string* mismatched[6] = {nullptr, &from, &shortTo, nullptr, nullptr, nullptr};
    EXPECT_TRUE(slipctl::CharacterSetsFrom(mismatched).Set[0].UseCodePage) << "lists of two lengths: the code page";
}
