// Filling a report's format with its arguments.
#include "hostenv/faultlib32/core/Format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/PString.h"

namespace faultlib::core {
namespace {

// A counted string as callers pass it: int32 length, the characters, a zero byte.
class CountedString {
public:
    // The length is passed apart from the text so that a test can claim one that does not match,
    // such as -3 or 2. The buffer starts as all zeros and is one byte longer than its contents, so
    // the closing zero byte is already there.
    explicit CountedString(const std::string& text, std::int32_t length)
        : bytes_(sizeof(std::int32_t) + text.size() + 1, '\0')
    {
        // Copied as bytes because the buffer is a plain char array. The length lands directly in
        // front of the first character.
        std::memcpy(bytes_.data(), &length, sizeof(length));
        std::memcpy(bytes_.data() + sizeof(length), text.data(), text.size());
    }
    explicit CountedString(const std::string& text) : CountedString(text, static_cast<std::int32_t>(text.size())) {}
    // Callers hand over the address of the first character, and the reader finds the length four
    // bytes before it.
    const char* First() const { return bytes_.data() + sizeof(std::int32_t); }

private:
    std::vector<char> bytes_;
};

// The value slot is unsigned: -7 is stored as 0xFFFFFFF9, and the filler has to read it back as
// signed to print "-7".
FmtArg Int(std::int32_t value) { return FmtArg{static_cast<std::uint32_t>(value), kFmtTagInt, {}}; }
// Only the address goes into the argument, so the string must outlive it. That is why the tests
// keep their strings in named locals.
FmtArg Pstr(const PString& text) { return FmtArg{reinterpret_cast<AbiAddress>(text.Bytes), kFmtTagPString, {}}; }
FmtArg Counted(const CountedString& text) { return FmtArg{reinterpret_cast<AbiAddress>(text.First()), kFmtTagCounted, {}}; }
// Sets tag and value freely, for cases the other helpers cannot build: a null address, or a tag
// with no meaning.
FmtArg Tagged(std::uint8_t tag, AbiAddress value) { return FmtArg{value, tag, {}}; }

struct FillCase {
    const char* Name;
    std::string Format;
    std::vector<FmtArg> Args;
    // Index of the last argument, not a count: 0 means one argument, -1 none.
    std::int32_t LastIndex;  // as the caller passes it
    std::string Expected;
};

void Check(const FillCase& c)
{
    // An empty list goes in as a null pointer, so a row with no Args and LastIndex 0 tests a null
    // list that claims one argument.
    const FmtArg* args = c.Args.empty() ? nullptr : c.Args.data();
    EXPECT_EQ(FillFormat(c.Format, args, c.LastIndex), c.Expected) << c.Name;
}

TEST(FillFormatTest, FillsPlaceholdersInOrder)
{
    const PString printer("Printer 2");
    const CountedString port("COM3");
    const CountedString empty("");
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit in a 32-bit
    // int.
    const FillCase cases[] = {
        {"no placeholder", "Paper out", {}, -1, "Paper out"},
        {"int", "Illegal printer handle %d", {Int(99)}, 0, "Illegal printer handle 99"},
        {"negative int", "%d", {Int(-7)}, 0, "-7"},
        {"smallest int", "%d", {Int(-2147483647 - 1)}, 0, "-2147483648"},
        {"pstr", "%s not ready", {Pstr(printer)}, 0, "Printer 2 not ready"},
        {"counted string", "port %s", {Counted(port)}, 0, "port COM3"},
        {"empty counted string", "[%s]", {Counted(empty)}, 0, "[]"},
        {"arguments in order", "%s on %s: %d", {Pstr(printer), Counted(port), Int(5)}, 2, "Printer 2 on COM3: 5"},
        {"double percent", "100%% of %d", {Int(3)}, 0, "100% of 3"},
        {"double percent takes no argument", "%%d %d", {Int(1)}, 0, "%d 1"},
        {"extra arguments unused", "%d", {Int(1), Int(2)}, 1, "1"},
    };
    for (const FillCase& c : cases)
        Check(c);
}

TEST(FillFormatTest, PrintsWhatTheTagSays)
{
    const PString text("abc");
    const CountedString counted("xyz");
    // Three real characters follow the length -3, so "[]" shows that the length decides and not
    // the characters found.
    const CountedString negative("abc", -3);
    // Length 2 over six characters gives "ab": the zero byte after "abcdef" plays no part.
    const CountedString shorter("abcdef", 2);
    const FillCase cases[] = {
        {"%s with an int prints the number", "%s", {Int(42)}, 0, "42"},
        {"%d with a pstr prints the text", "%d", {Pstr(text)}, 0, "abc"},
        {"%d with a counted string prints the text", "%d", {Counted(counted)}, 0, "xyz"},
        {"null pstr", "%s", {Tagged(kFmtTagPString, 0)}, 0, "(null)"},
        {"null counted string", "%s", {Tagged(kFmtTagCounted, 0)}, 0, "(null)"},
        {"unknown tag takes its argument", "%s %d", {Tagged(7, 1234), Int(5)}, 1, "(?) 5"},
        {"negative counted length prints nothing", "[%s]", {Counted(negative)}, 0, "[]"},
        {"counted length shorter than the characters", "%s", {Counted(shorter)}, 0, "ab"},
    };
    for (const FillCase& c : cases)
        Check(c);
}

TEST(FillFormatTest, LeavesWhatHasNoArgument)
{
    // 257 entries, so index 256 does exist. The list is turned down for its length, while 255,
    // with 256 arguments, is still filled.
    std::vector<FmtArg> many;
    for (std::int32_t i = 0; i < 257; ++i)
        many.push_back(Int(i));
    const FillCase cases[] = {
        {"placeholder after the last argument stays", "%d and %d", {Int(1)}, 0, "1 and %d"},
        {"lastIndex -1: no arguments", "%d", {Int(1)}, -1, "%d"},
        {"negative lastIndex: no arguments", "%s", {Int(1)}, -5, "%s"},
        {"null args: no arguments", "%d", {}, 0, "%d"},
        {"lastIndex 255 is a real list", "%d", std::vector<FmtArg>(many.begin(), many.begin() + 256), 255, "0"},
        {"lastIndex 256 is not", "%d", many, 256, "%d"},
        {"other sequences stay", "%x %5d %i", {Int(1)}, 0, "%x %5d %i"},
        {"lone percent at the end stays", "50%", {Int(1)}, 0, "50%"},
    };
    for (const FillCase& c : cases)
        Check(c);
}

TEST(FillFormatTest, CutsTo255Bytes)
{
    // 250 bytes of text leave room for five of the 200 that the argument brings.
    const std::string format = std::string(250, 'f') + "%s";
    const PString longText(std::string(200, 'a'));
    const CountedString longCounted(std::string(300, 'c'));
    std::string numbers;
    std::string hundredMinimums;
    // The format is 200 bytes and fits by itself; only the result grows too long. Each number
    // takes 11 characters, 1100 in all, so the cut at 255 leaves 23 whole numbers (253 bytes) and
    // the "-2" of the next.
    for (int i = 0; i < 100; ++i) {
        numbers += "%d";
        hundredMinimums += "-2147483648";
    }
    const FillCase cases[] = {
        {"filled pstr", format, {Pstr(longText)}, 0, std::string(250, 'f') + std::string(5, 'a')},
        {"counted string longer than a pstr", "%s", {Counted(longCounted)}, 0, std::string(255, 'c')},
        {"many numbers", numbers, std::vector<FmtArg>(100, Int(-2147483647 - 1)), 99, hundredMinimums.substr(0, 255)},
    };
    for (const FillCase& c : cases) {
        Check(c);
        const FmtArg* args = c.Args.empty() ? nullptr : c.Args.data();
        EXPECT_LE(FillFormat(c.Format, args, c.LastIndex).size(), 255u) << c.Name;
    }
}

}  // namespace
}  // namespace faultlib::core
