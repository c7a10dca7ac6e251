// slipctl check on faultlib32.ini: the lines the error library skips, the values that read
// otherwise since comments may follow a value, a file in UTF-16.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/slipctl/ErrorLibrarySettingsCheck.h"

namespace {

// Feeds small settings files to CheckErrorLibrarySettings and compares everything it reports with
// the expected text. Lines joins the findings into one string, one "line: text" row each, so a
// single comparison covers their number, order, line numbers and wording. An empty string means no
// findings.
std::string Lines(const std::vector<slipctl::FileFinding>& findings)
{
    std::string text;
    for (const slipctl::FileFinding& finding : findings)
        text += std::to_string(finding.Line) + ": " + finding.Text + "\n";
    return text;
}

}  // namespace

TEST(ErrorLibrarySettingsCheck, SkippedLinesChangedValuesAndUtf16)
{
    struct Row {
        const char* Why;
        std::string Text;
        std::string Expected;
    };
    const std::string skipped = "the error library skips this line (a known section, then Name=value: ErrorFile, "
                                "ErrorFileLimit, DefaultRule, or CODE=log|ignore|raise under [rules])";
    // Begins with the closing quote because each row supplies the old value right before it, and
    // ends with the line break that Lines adds.
    const std::string changed = "\" before: after a value a blank followed by '#' or ';' starts a comment; put the "
                                "whole value in quotes if the text belongs to it\n";
    const Row rows[] = {
        {"a clean file", "; settings\n[faultlib32]\nErrorFile=C:\\pos\\f.log\n[rules]\n3654=raise\n", ""},
        {"comments on lines of their own and quoted values read as before",
         "# x\n[faultlib32]\nErrorFile=\"C:\\pos #1\\f.log\"\nErrorFile=C:\\pos#1;\\f.log\n", ""},
        {"a path that holds ' #'", "[faultlib32]\nErrorFile=C:\\pos #1\\f.log\n",
         "2: the value is \"C:\\pos\" now, \"C:\\pos #1\\f.log" + changed},
        {"a limit that was no number before", "[faultlib32]\nErrorFileLimit=4096 ; bytes\n",
         "2: the value is \"4096\" now, \"4096 ; bytes" + changed},
        {"a line it skips", "[faultlib32]\nColour=blue\n", "2: " + skipped + "\n"},
        {"a file in UTF-16", std::string("\xFF\xFE[\0r\0]\0\n\0", 10),
         "0: the file is UTF-16 (little-endian, with a byte order mark): save it as ANSI or UTF-8 (Notepad: File, Save "
         "As, Encoding); the error library reads nothing from it\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        EXPECT_EQ(Lines(slipctl::CheckErrorLibrarySettings("faultlib32.ini", row.Text)), row.Expected);
    }
}
