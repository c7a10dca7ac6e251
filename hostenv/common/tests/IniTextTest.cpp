// The encodings the host libraries' text files may not use, their lines and their one comment
// rule.  Native.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "hostenv/common/IniText.h"

namespace hostenv {
namespace {

// The text as Notepad's "Unicode" (UTF-16) saves it: each character as two bytes.
std::string Utf16(const std::u16string& text, bool bigEndian, bool byteOrderMark)
{
    std::u16string all = byteOrderMark ? u"\uFEFF" + text : text;
    std::string bytes;
    for (const char16_t c : all) {
        const char low = static_cast<char>(c & 0xFF);
        const char high = static_cast<char>(c >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(IniText, UnusableEncodingsAreNamedWithWhatToDo)
{
    const std::u16string latin = u"[sp298.dll 0]\r\nport = capture.dll 0\r\n";
    const std::u16string cyrillic = u"# \u041F\u0440\u0438\u043D\u0442\u0435\u0440 \u043D\u0430 "
                                    u"\u043A\u0430\u0441\u0441\u0435\r\n[port 0]\r\naddress = 10.0.0.5:9100\r\n";
    struct Row {
        const char* Why;
        std::string Text;
        const char* Named;  // null: usable
    };
    const Row rows[] = {
        {"UTF-16 LE with BOM", Utf16(latin, false, true), "UTF-16 (little-endian, with a byte order mark)"},
        {"UTF-16 BE with BOM", Utf16(latin, true, true), "UTF-16 (big-endian, with a byte order mark)"},
        {"UTF-16 LE without BOM", Utf16(latin, false, false), "UTF-16 (little-endian, without a byte order mark)"},
        {"UTF-16 BE without BOM", Utf16(latin, true, false), "UTF-16 (big-endian, without a byte order mark)"},
        {"Cyrillic UTF-16 LE without BOM", Utf16(cyrillic, false, false),
         "UTF-16 (little-endian, without a byte order mark)"},
        {"Cyrillic UTF-16 BE without BOM", Utf16(cyrillic, true, false), "UTF-16 (big-endian, without a byte order mark)"},
        {"a 2-line file in UTF-16", Utf16(u"[port 0]\naddress = a:1", false, false), "UTF-16 (little-endian"},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0[\0\0\0", 8), "UTF-32 (little-endian, with a byte order mark)"},
        {"UTF-32 BE", std::string("\0\0\xFE\xFF\0\0\0[", 8), "UTF-32 (big-endian, with a byte order mark)"},
        {"NUL bytes everywhere", std::string(64, '\0'), "holds NUL bytes"},
        {"UTF-32 without BOM", std::string("[\0\0\0p\0\0\0]\0\0\0\n\0\0\0", 16), "holds NUL bytes"},
        {"a stray NUL byte in a text, for the reader's lines",
         "[port 0]\naddress = a:1\n" + std::string(1, '\0') + "\n" + std::string(100, 'x'), nullptr},
        {"ASCII", "[port 0]\naddress = a:1\n", nullptr},
        {"UTF-8 with BOM", "\xEF\xBB\xBF# \xD0\x9F\n[port 0]\n", nullptr},
        {"code page 1251", "# \xCF\xF0\xE8\xED\xF2\xE5\xF0\n", nullptr},
        {"empty", "", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        const std::optional<std::string> problem = UnusableEncoding(row.Text);
        if (row.Named == nullptr) {
            EXPECT_FALSE(problem) << *problem;
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_NE(problem->find(row.Named), std::string::npos) << *problem;
        EXPECT_NE(problem->find("save it as ANSI or UTF-8"), std::string::npos) << *problem;
    }
}

TEST(IniText, LinesAreNumberedFromOneAfterAByteOrderMark)
{
    std::vector<std::pair<int, std::string>> lines;
    ForEachIniLine("\xEF\xBB\xBF" "a\r\n\nb", [&](int number, std::string_view line) {
        lines.emplace_back(number, std::string(line));
    });
    const std::vector<std::pair<int, std::string>> expected = {{1, "a\r"}, {2, ""}, {3, "b"}};
    EXPECT_EQ(lines, expected);
}

TEST(IniText, AfterAValueABlankAndACommentMarkStartAComment)
{
    struct Row {
        const char* Value;
        const char* Kept;
        bool ChangedFromSemicolonOnly;
    };
    const Row rows[] = {
        {"3 # 9600 bit/s", "3 ", true},
        {"3 ; 9600 bit/s", "3 ", false},
        {"3\t#tab", "3\t", true},
        {"# all comment", "", true},
        {"; all comment", "", false},
        {"C:\\pos#1\\log", "C:\\pos#1\\log", false},
        {"a;b", "a;b", false},
        {"1B 40 # init ; reset", "1B 40 ", true},
        {"1B 40 ; init # reset", "1B 40 ", false},
        {"no comment", "no comment", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(CutInlineComment(row.Value), row.Kept);
        EXPECT_EQ(InlineCommentStart(row.Value) != SemicolonCommentStart(row.Value), row.ChangedFromSemicolonOnly);
    }
    struct Quoted {
        const char* Value;
        const char* Text;
        const char* Fault;
    };
    for (const Quoted row : {Quoted{"\"a # b\"", "a # b", nullptr}, Quoted{"  \"a ; b\"  # c", "a ; b", nullptr},
                             Quoted{"\" padded \"", " padded ", nullptr}, Quoted{"\"a\";c", "a", nullptr},
                             Quoted{"\"a", "", "closing quote missing"},
                             Quoted{"\"a\" b", "a", "text after the closing quote"},
                             Quoted{"say \"hi\" # there", "say \"hi\"", nullptr}}) {
        SCOPED_TRACE(row.Value);
        const IniValue value = ReadIniValue(row.Value);
        EXPECT_EQ(value.Text, row.Text);
        EXPECT_STREQ(value.Fault == nullptr ? "" : value.Fault, row.Fault == nullptr ? "" : row.Fault);
    }
    EXPECT_TRUE(IsCommentLine("# x"));
    EXPECT_TRUE(IsCommentLine("; x"));
    EXPECT_FALSE(IsCommentLine("x # y"));
    EXPECT_FALSE(IsCommentLine(""));
}

}  // namespace
}  // namespace hostenv
