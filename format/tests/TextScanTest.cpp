// The text scan on every path this processor has (scalar, SSE2, AVX2), each against a plain
// byte-by-byte scan: tables the ranges fit (the base one, the code page, a few letters) and
// tables they do not (scattered bytes, many ranges, many dropped bytes, 0 kept, ESC
// translated); runs at every alignment of input and output and every length across the vector
// widths, ESC, 0 and the bytes at each range's edges at every place.  No path may write
// beyond the room it was given.  Then the ranges themselves: what they leave to the table and
// what they translate, for every table.
#include "format/TextScan.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "format/CharacterSetRule.h"
#include "format/Commands.h"
#include "format/SimplePrinter.h"
#include "format/tests/ForcedTextPath.h"
#include "format/tests/GeneratedPrints.h"

namespace {

using format::tTextPath;
using Table = std::array<std::uint8_t, 256>;

constexpr std::uint8_t kEscape = format::command::kEscape;

// A printer whose TranslateChar reads a table, so that the formatter's own tables are built
// from it as for any printer.
class TablePrinter : public format::TSimplePrinter {
public:
    explicit TablePrinter(const Table& to) : To(to) {}
    std::uint8_t TranslateChar(std::uint8_t byte) override { return To[byte]; }
    void Delay(std::int32_t) override {}
    bool OutputBytes(const std::uint8_t*, std::int32_t) override { return true; }

private:
    Table To;
};

struct TableCase {
    const char* Name;
    std::function<std::uint8_t(int)> To;
};

Table Scattered()
{
    Table to{};
    std::iota(to.begin() + 1, to.end(), std::uint8_t{1});
    format_test::CaseRandom random(7);
    for (int i = 255; i > 1; --i)
        std::swap(to[i], to[1 + random.Below(i)]);
    return to;
}

const std::vector<TableCase>& TableCases()
{
    static const std::vector<TableCase> cases = {
        {"base", [](int b) { return std::uint8_t(b); }},
        {"code page 1251 to 866",
         [](int b) {
             format::tCharacterSet set;
             set.UseCodePage = 1;
             return format::TranslateTextByte(set, std::uint8_t(b));
         }},
        {"a few letters, '~' dropped",
         [](int b) { return std::uint8_t(b == 'a' ? 'b' : b == 'A' ? 'B' : b == '\r' ? '\n' : b == '~' ? 0 : b); }},
        {"letter case swapped, '!' dropped",
         [](int b) {
             return std::uint8_t(b >= 'a' && b <= 'z' ? b - 32 : b >= 'A' && b <= 'Z' ? b + 32 : b == '!' ? 0 : b);
         }},
        {"scattered", [](int b) { static const Table to = Scattered(); return to[b]; }},
        {"every third byte dropped", [](int b) { return std::uint8_t(b % 3 == 0 ? 0 : b ^ 0x55); }},
        {"0 kept as 'Z'", [](int b) { return std::uint8_t(b == 0 ? 'Z' : b); }},
        {"all up by one, 255 dropped", [](int b) { return std::uint8_t(b + 1); }},
        {"ESC becomes 'E'", [](int b) { return std::uint8_t(b == kEscape ? 'E' : b); }},
        {"ESC and its neighbours dropped", [](int b) { return std::uint8_t(b >= 0x1A && b <= 0x1C ? 0 : b); }},
        {"eight ranges of 32", [](int b) { return std::uint8_t(b + 7 * (b / 32) + 1); }},
        {"all up by 0xE5, which only ESC would drop", [](int b) { return std::uint8_t(b + 0xE5); }},
        {"upper half through a lower", [](int b) { return std::uint8_t(b >= 0x80 ? (b & 0x7F) | 0x20 : b); }},
    };
    return cases;
}

Table MakeTable(const TableCase& c)
{
    Table to{};
    for (int b = 0; b < 256; ++b)
        to[b] = c.To(b);
    return to;
}

// The bytes worth placing: 0, ESC, the line ends, the edges of every range and a few others.
std::vector<std::uint8_t> EdgeBytes(const format::tRangePlan& plan)
{
    std::vector<std::uint8_t> bytes = {0, kEscape, '\r', '\n', 'a', 'z', 0x7F, 0x80, 0xFF};
    auto edges = [&bytes](const format::tByteRange& range) {
        const int last = range.First + range.Span;
        for (const int b : {range.First - 1, int(range.First), last, last + 1})
            bytes.push_back(std::uint8_t(b));
    };
    for (int i = 0; i < plan.MovedCount; ++i)
        edges(plan.Moved[i]);
    for (int i = 0; i < plan.SlowCount; ++i)
        edges(plan.Slow[i]);
    return bytes;
}

// What the scan is to give: the bytes up to the first ESC, each through the table, 0 dropped.
format::tTextScan PlainScan(const Table& to, const std::uint8_t* from, const std::uint8_t* end, std::uint8_t* out)
{
    std::int32_t written = 0;
    for (; from < end && *from != kEscape; ++from)
        if (to[*from] != 0)
            out[written++] = to[*from];
    return {from, written};
}

constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::size_t kGuard = 64;

// Scans input[start, start + length) into an output at outAt; "" when the path gives what the
// plain scan gives and writes nothing beyond the room, else what differs.
std::string CompareScan(tTextPath path, const format::tTranslation& translation, const Table& to,
                        const std::vector<std::uint8_t>& input, std::size_t start, std::size_t length, std::size_t outAt)
{
    const std::uint8_t* from = input.data() + start;
    const std::uint8_t* end = from + length;
    std::vector<std::uint8_t> got(outAt + length + kGuard, kUntouched);
    std::vector<std::uint8_t> expected(length + 1);
    const format::tTextScan scan = format::ScanTextOn(path, translation, from, end, got.data() + outAt);
    const format::tTextScan plain = PlainScan(to, from, end, expected.data());
    std::string what = std::string(format::TextPathName(path)) + ", start " + std::to_string(start) + ", length " +
                       std::to_string(length) + ", output at " + std::to_string(outAt) + ": ";
    if (scan.Stop != plain.Stop)
        return what + "stopped at " + std::to_string(scan.Stop - from) + ", not " + std::to_string(plain.Stop - from);
    if (scan.Written != plain.Written)
        return what + "wrote " + std::to_string(scan.Written) + " bytes, not " + std::to_string(plain.Written);
    for (std::int32_t i = 0; i < plain.Written; ++i)
        if (got[outAt + i] != expected[i])
            return what + "byte " + std::to_string(i) + " is " + std::to_string(got[outAt + i]) + ", not " +
                   std::to_string(expected[i]);
    for (std::size_t i = 0; i < outAt; ++i)
        if (got[i] != kUntouched)
            return what + "wrote before its room";
    for (std::size_t i = outAt + length; i < got.size(); ++i)
        if (got[i] != kUntouched)
            return what + "wrote beyond its room, " + std::to_string(i - outAt - length) + " bytes past";
    return "";
}

struct Built {
    Table To;
    TablePrinter Printer;
    format::tTextTables Tables;
    explicit Built(const TableCase& c) : To(MakeTable(c)), Printer(To) { Tables.Check(Printer); }
    const format::tTranslation& Translation() { return Tables.Translation(Printer); }
};

TEST(TextScan, EveryPathGivesThePlainScansBytes)
{
    const std::vector<tTextPath> paths = format_test::SupportedTextPaths();
    std::printf("paths on this processor:");
    for (const tTextPath path : paths)
        std::printf(" %s", format::TextPathName(path));
    std::printf("\n");
    for (const TableCase& c : TableCases()) {
        SCOPED_TRACE(c.Name);
        Built built(c);
        const format::tTranslation& translation = built.Translation();
        const std::vector<std::uint8_t> edges = EdgeBytes(translation.Ranges);
        format_test::CaseRandom random(11);
        auto someByte = [&]() {
            std::uint8_t b = random.Percent(50) ? edges[random.Below(int(edges.size()))] : std::uint8_t(random.Below(256));
            return b == kEscape && !random.Percent(2) ? std::uint8_t('x') : b;
        };
        for (const tTextPath path : paths) {
            // Every length across the vector widths, at every alignment; ESC rare.
            std::vector<std::uint8_t> input(300);
            for (std::uint8_t& b : input)
                b = someByte();
            for (std::size_t start = 0; start < 40; ++start)
                for (std::size_t length = 0; length <= 140; ++length)
                    ASSERT_EQ(CompareScan(path, translation, built.To, input, start, length, (start * 7) % 37), "");
            // Long input with commands here and there, scanned from each stop on, as a pass does.
            input.assign(5000, 0);
            for (std::uint8_t& b : input)
                b = random.Percent(3) ? kEscape : someByte();
            for (std::size_t start = 0; start < input.size();) {
                const std::size_t length = std::min<std::size_t>(input.size() - start, 1 + random.Below(700));
                ASSERT_EQ(CompareScan(path, translation, built.To, input, start, length, start % 41), "");
                std::size_t stop = start;
                while (stop < start + length && input[stop] != kEscape)
                    ++stop;
                start = stop + 1;
            }
            // ESC, 0 and each edge byte at every place of plain text, behind every alignment.
            for (const std::uint8_t placed : edges) {
                for (std::size_t start = 0; start < 33; start += 4) {
                    for (std::size_t at = 0; at < 100; ++at) {
                        input.assign(start + 100, 'e');
                        input[start + at] = placed;
                        if (at + 1 < 100)
                            input[start + 99 - (at % 7)] = kEscape;
                        ASSERT_EQ(CompareScan(path, translation, built.To, input, start, 100, at % 19), "")
                            << "byte " << int(placed) << " at " << at;
                    }
                }
            }
        }
    }
}

TEST(TextScan, RangesLeaveToTheTableWhatTheyCannotSay)
{
    for (const TableCase& c : TableCases()) {
        Built built(c);
        const format::tRangePlan& plan = built.Translation().Ranges;
        EXPECT_LE(plan.MovedCount, format::tRangePlan::kMaxMoved) << c.Name;
        EXPECT_LE(plan.SlowCount, format::tRangePlan::kMaxSlow) << c.Name;
        for (int b = 0; b < 256; ++b) {
            const int planned = format::PlannedTranslation(plan, std::uint8_t(b));
            if (b == kEscape || planned < 0)
                continue;
            EXPECT_EQ(planned, built.To[b]) << c.Name << ": byte " << b;
            EXPECT_NE(planned, 0) << c.Name << ": byte " << b << " is dropped but not left to the table";
        }
    }
}

// The tables a device has as shipped translate text by ranges: printable ASCII, the line ends
// and the Cyrillic letters are never left to the table (a receipt would go through the table
// byte by byte otherwise).
TEST(TextScan, TheCodePageAndTheBaseTableTranslateTextByRanges)
{
    for (const int index : {0, 1}) {
        const TableCase& c = TableCases()[index];
        Built built(c);
        const format::tRangePlan& plan = built.Translation().Ranges;
        for (int b = 1; b < 256; ++b) {
            const bool text = b == '\r' || b == '\n' || (b >= 0x20 && b < 0x7F) || b >= 0xC0;
            if (text) {
                EXPECT_GE(format::PlannedTranslation(plan, std::uint8_t(b)), 0) << c.Name << ": byte " << b;
            }
        }
        EXPECT_EQ(format::PlannedTranslation(plan, 0), -1) << c.Name << ": 0 is dropped";
    }
}

TEST(TextScan, APathTheProcessorLacksIsRefused)
{
    EXPECT_TRUE(format::TextPathSupported(tTextPath::Scalar));
    EXPECT_TRUE(format::TextPathSupported(format::BestTextPath()));
    for (const tTextPath path : format::kTextPaths) {
        const tTextPath before = format::TextPathInUse();
        const bool supported = format::TextPathSupported(path);
        EXPECT_EQ(format::UseTextPath(path), supported) << format::TextPathName(path);
        EXPECT_EQ(format::TextPathInUse(), supported ? path : before) << format::TextPathName(path);
    }
    format::UseTextPath(format::BestTextPath());
}

}  // namespace
