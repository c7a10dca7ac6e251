// Reading the settings file.
#include "hostenv/faultlib32/core/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace faultlib::core {
namespace {

// Runs ParseSettings on whole settings texts held in strings. Each case gives a text and the full
// result expected from it, and Check parses the text once and compares field by field. An optional
// without a value means that no good line set it, which differs from an error file set to an empty
// name. BadLines counts from 1 over the lines of the text, headers and good lines included. The
// first test expects no bad lines; the second shows that bad lines are listed while the good ones
// around them still count.
struct SettingsCase {
    const char* Name;
    std::string Text;
    std::optional<std::string> ErrorFile;
    std::optional<std::int64_t> ErrorFileLimit;
    std::optional<Rule> DefaultRule;
    std::map<std::int32_t, Rule> Rules;
    // Compared as a whole list, so the numbers must come in file order, once each.
    std::vector<int> BadLines;
};

// Uses EXPECT throughout, so one wrong field does not hide the others of the same case.
void Check(const SettingsCase& c)
{
    const Settings s = ParseSettings(c.Text);
    EXPECT_EQ(s.ErrorFile, c.ErrorFile) << c.Name;
    EXPECT_EQ(s.ErrorFileLimit, c.ErrorFileLimit) << c.Name;
    EXPECT_EQ(s.DefaultRule, c.DefaultRule) << c.Name;
    EXPECT_EQ(s.Rules, c.Rules) << c.Name;
    EXPECT_EQ(s.BadLines, c.BadLines) << c.Name;
}

TEST(SettingsTest, ReadsGoodLines)
{
    const SettingsCase cases[] = {
        {"empty file", "", std::nullopt, std::nullopt, std::nullopt, {}, {}},
        {"all values",
         "[faultlib32]\nErrorFile=C:\\pos\\err.log\nErrorFileLimit=4096\nDefaultRule=raise\n[rules]\n3654=ignore\n"
         "-5=log\n",
         "C:\\pos\\err.log", 4096, Rule::Raise, {{3654, Rule::Ignore}, {-5, Rule::Log}}, {}},
        {"CRLF lines, blanks, any case, comments",
         "; settings\r\n\r\n  [ FAULTLIB32 ]  \r\n  errorfile =  err.log  \r\n# note\r\ndefaultrule=IGNORE\r\n",
         "err.log", std::nullopt, Rule::Ignore, {}, {}},
        {"quoted value keeps inner blanks", "[faultlib32]\nErrorFile=\" C:\\a b\\x.log \"\n", " C:\\a b\\x.log ",
         std::nullopt, std::nullopt, {}, {}},
        {"empty error file means none", "[faultlib32]\nErrorFile=\n", "", std::nullopt, std::nullopt, {}, {}},
        {"later lines win", "[rules]\n7=raise\n7=log\n[faultlib32]\nErrorFileLimit=10\nErrorFileLimit=20\n",
         std::nullopt, 20, std::nullopt, {{7, Rule::Log}}, {}},
        {"sections may come back", "[rules]\n1=raise\n[faultlib32]\nDefaultRule=log\n[rules]\n2=ignore\n", std::nullopt,
         std::nullopt, Rule::Log, {{1, Rule::Raise}, {2, Rule::Ignore}}, {}},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[rules]\n1=raise", std::nullopt, std::nullopt, std::nullopt,
         {{1, Rule::Raise}}, {}},
        {"int32 limits as codes", "[rules]\n2147483647=raise\n-2147483648=ignore\n+12=log\n", std::nullopt,
         std::nullopt, std::nullopt,
         {{2147483647, Rule::Raise}, {-2147483647 - 1, Rule::Ignore}, {12, Rule::Log}}, {}},
        {"largest limit", "[faultlib32]\nErrorFileLimit=2147483647\n", std::nullopt, 2147483647, std::nullopt, {}, {}},
        {"comments after values and headers",
         "[faultlib32] ; main\nErrorFile=C:\\pos\\err.log   ; the file\nDefaultRule=raise # always\n[rules]\t# codes\n"
         "3654=ignore ; noisy\n",
         "C:\\pos\\err.log", std::nullopt, Rule::Raise, {{3654, Rule::Ignore}}, {}},
        {"a path that holds a comment pair is quoted", "[faultlib32]\nErrorFile=\"C:\\pos #1\\err.log\" ; quoted\n",
         "C:\\pos #1\\err.log", std::nullopt, std::nullopt, {}, {}},
        {"a mark not after a blank is text", "[faultlib32]\nErrorFile=C:\\pos#1;a\\err.log\n", "C:\\pos#1;a\\err.log",
         std::nullopt, std::nullopt, {}, {}},
    };
    for (const SettingsCase& c : cases)
        Check(c);
}

TEST(SettingsTest, SkipsUnreadableLines)
{
    const SettingsCase cases[] = {
        {"entry before any section", "ErrorFile=x\n[rules]\n1=raise\n", std::nullopt, std::nullopt, std::nullopt,
         {{1, Rule::Raise}}, {1}},
        {"unknown name", "[faultlib32]\nColour=blue\nDefaultRule=raise\n", std::nullopt, std::nullopt, Rule::Raise, {},
         {2}},
        {"no equals sign", "[rules]\n3654 raise\n", std::nullopt, std::nullopt, std::nullopt, {}, {2}},
        {"unknown rule word", "[rules]\n3654=raised\n[faultlib32]\nDefaultRule=0\n", std::nullopt, std::nullopt,
         std::nullopt, {}, {2, 4}},
        {"codes that are not int32 numbers", "[rules]\nabc=log\n2147483648=log\n-2147483649=log\n12x=log\n=log\n",
         std::nullopt, std::nullopt, std::nullopt, {}, {2, 3, 4, 5, 6}},
        {"limits out of range or not numbers",
         "[faultlib32]\nErrorFileLimit=0\nErrorFileLimit=-1\nErrorFileLimit=2147483648\nErrorFileLimit=1k\n"
         "ErrorFileLimit=\nErrorFileLimit=99999999999999\n",
         std::nullopt, std::nullopt, std::nullopt, {}, {2, 3, 4, 5, 6, 7}},
        // The lines of an unknown section are skipped as well, so a misspelt header shows.
        {"unknown section and its lines", "[rulez]\n1=raise\n; fine\n[rules]\n2=raise\n", std::nullopt, std::nullopt,
         std::nullopt, {{2, Rule::Raise}}, {1, 2}},
        {"unclosed header", "[rules\n1=raise\n", std::nullopt, std::nullopt, std::nullopt, {}, {1, 2}},
        {"a quote left open", "[faultlib32]\nErrorFile=\"C:\\a.log\nErrorFile=\"b.log\" c\n", std::nullopt, std::nullopt,
         std::nullopt, {}, {2, 3}},
        {"good lines around bad ones stay",
         "[faultlib32]\nErrorFile=a.log\n???\nErrorFileLimit=100\n[rules]\n5=ignore\nbad\n6=raise\n", "a.log", 100,
         std::nullopt, {{5, Rule::Ignore}, {6, Rule::Raise}}, {3, 7}},
    };
    for (const SettingsCase& c : cases)
        Check(c);
}

TEST(SettingsTest, AFileInUtf16IsOneProblemAndNoLines)
{
    std::string text;  // "[rules]\r\n1=raise\r\n" in UTF-16, big-endian, without a byte order mark
    for (const char c : std::string("[rules]\r\n1=raise\r\n")) {
        text += '\0';
        text += c;
    }
    const Settings settings = ParseSettings(text);
    EXPECT_EQ(settings.EncodingProblem, "the file is UTF-16 (big-endian, without a byte order mark): save it as ANSI "
                                        "or UTF-8 (Notepad: File, Save As, Encoding)");
    EXPECT_TRUE(settings.BadLines.empty());
    EXPECT_TRUE(settings.Rules.empty());
}

}  // namespace
}  // namespace faultlib::core
