// The formatter against the reference formatter on generated print buffers: every setup of the
// printer (escape or memory path, text ending command chunks or not, PutChar writing each
// byte once or twice, the base translation, a code-page-like one and translation lists, with
// '@' and 'A' switching character sets inside a pass, calls per byte asked for or not, no
// output failing, the first failing, every second failing, one raising; header and selection
// sequences configured or not, size states carried in from an earlier document), each with a
// few seeds, each seed a series of buffers printed in turn on one printer.  Both must make
// the same output calls with the same bytes and modes in the same brackets, the same pauses,
// the same expansions, the same answers, and leave the same states.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/tests/ForcedTextPath.h"
#include "format/tests/GeneratedPrints.h"
#include "format/tests/RecordingPrinter.h"
#include "format/tests/reference/ReferenceFormatter.h"

namespace {

using format_test::RecordingPrinter;

enum class Translation { Base, CodePage, Lists };
enum class Failing { None, First, EverySecond, Raising };

struct PrinterSetup {
    bool Escape;
    bool EndOnText;
    int PutCharCopies;
    Translation Translate;
    bool PerByte;
    Failing Fails;
    bool Configured;
    bool StartDouble;
};

std::string Describe(const PrinterSetup& s, std::uint32_t seed)
{
    static const char* const kTranslations[] = {"base", "code page", "lists"};
    static const char* const kFailings[] = {"none fails", "first fails", "every second fails", "third raises"};
    std::ostringstream text;
    text << (s.Escape ? "escape" : "memory") << " path, " << (s.EndOnText ? "text ends commands" : "text joins commands")
         << ", PutChar x" << s.PutCharCopies << ", " << kTranslations[static_cast<int>(s.Translate)] << " translation, "
         << (s.PerByte ? "per byte" : "by table") << ", " << kFailings[static_cast<int>(s.Fails)]
         << (s.Configured ? ", configured" : "") << (s.StartDouble ? ", double sizes carried in" : "") << ", seed "
         << seed;
    return text.str();
}

// A printer whose translation follows its character sets, as a device's does: set 0 or 1 by
// ActiveCharSet, a code-page-like shift of the upper half, or the FromChars/ToChars lists (a
// byte beyond ToChars becomes 0 and is dropped).
class CharSetPrinter : public RecordingPrinter {
public:
    explicit CharSetPrinter(const PrinterSetup& setup) : Mode(setup.Translate), PerByte(setup.PerByte)
    {
        Escape = setup.Escape;
        EndOnText = setup.EndOnText;
        PutCharCopies = setup.PutCharCopies;
        if (Mode == Translation::CodePage)
            CharSets[0].UseCodePage = 1;
        if (Mode != Translation::Base) {
            CharSets[0].FromChars.Store("aA\r~");
            CharSets[0].ToChars.Store("bB\n");
            CharSets[1].FromChars.Store("xyz\n\xc0");
            CharSets[1].ToChars.Store("XY\r\r");
        }
        if (setup.Configured) {
            HeaderString.Store("\x1bHDR");
            CharSets[0].SelectSequence.Store("\x1bS0");
            CharSets[1].SelectSequence.Store("\x1bS1");
            FeedLineCount = 3;
        }
        if (setup.StartDouble) {
            WidthState = format::kSizeDouble;
            HeightState = format::kSizeDouble;
        }
        switch (setup.Fails) {
        case Failing::First:
            FailingOutputs = {1};
            break;
        case Failing::EverySecond:
            for (int call = 2; call < 400; call += 2)
                FailingOutputs.insert(call);
            break;
        case Failing::Raising:
            ThrowingOutput = 3;
            break;
        default:
            break;
        }
    }

    bool PerByteOperations() const override { return PerByte; }

    std::uint8_t TranslateChar(std::uint8_t byte) override
    {
        if (Mode == Translation::Base)
            return byte;
        const format::tCharacterSet& set = CharSets[ActiveCharSet != 0 ? 1 : 0];
        if (set.UseCodePage != 0)
            return byte >= 0xC0 ? static_cast<std::uint8_t>(byte - 0x40) : byte;
        const std::string_view from = set.FromChars.View();
        const std::size_t at = from.find(static_cast<char>(byte));
        if (at == std::string_view::npos)
            return byte;
        const std::string_view to = set.ToChars.View();
        return at < to.size() ? static_cast<std::uint8_t>(to[at]) : 0;
    }

private:
    Translation Mode;
    bool PerByte;
};

// Everything a series of prints shows of the formatter.
struct Outcome {
    std::vector<std::string> Answers;  // per buffer: "true", "false" or "raises"
    std::vector<std::string> Events;   // output calls, brackets and pauses in order
    std::vector<std::string> Expanded; // ExpandCommand calls: code and argument
    std::string States;
};

Outcome PrintSeries(const PrinterSetup& setup, const std::vector<std::string>& buffers, bool reference)
{
    CharSetPrinter printer(setup);
    format_test::BracketLog log(printer.Events);
    Outcome outcome;
    for (const std::string& buffer : buffers) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
        const auto size = static_cast<std::int32_t>(buffer.size());
        try {
            const bool sent = reference ? format_reference::Print(printer, data, size) : printer.Print(data, size);
            outcome.Answers.push_back(sent ? "true" : "false");
        } catch (const std::runtime_error&) {
            outcome.Answers.push_back("raises");
        }
        outcome.Events.push_back("depth " + std::to_string(log.Depth()));
    }
    outcome.Events.insert(outcome.Events.begin(), printer.Events.begin(), printer.Events.end());
    for (const format_test::ExpandCall& call : printer.Expanded)
        outcome.Expanded.push_back(std::to_string(call.Code) + ":" + call.Argument);
    outcome.States = "width " + std::to_string(printer.WidthState) + ", height " + std::to_string(printer.HeightState) +
                     ", character set " + std::to_string(printer.ActiveCharSet) + ", command mode " +
                     std::to_string(printer.CommandMode) + ", chunk mode " + std::to_string(printer.ChunkMode);
    return outcome;
}

// The first place where two lists differ, for the failure message.
std::string FirstDifference(const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    for (std::size_t i = 0; i < got.size() || i < expected.size(); ++i) {
        const std::string a = i < got.size() ? got[i] : "(nothing)";
        const std::string b = i < expected.size() ? expected[i] : "(nothing)";
        if (a != b)
            return "at " + std::to_string(i) + ": got \"" + a + "\", the reference \"" + b + "\"";
    }
    return "none";
}

std::vector<PrinterSetup> AllSetups()
{
    std::vector<PrinterSetup> setups;
    for (const bool escape : {false, true})
        for (const bool endOnText : {true, false})
            for (const int copies : {1, 2})
                for (const Translation translate : {Translation::Base, Translation::CodePage, Translation::Lists})
                    for (const bool perByte : {false, true})
                        for (const Failing fails : {Failing::None, Failing::First, Failing::EverySecond, Failing::Raising})
                            for (const bool configured : {false, true})
                                setups.push_back({escape, endOnText, copies, translate, perByte, fails, configured,
                                                  configured == (copies == 1)});
    return setups;
}

constexpr std::uint32_t kSeedsPerSetup = 4;

void ExpectSameAsTheReference(const PrinterSetup& setup, const std::vector<std::string>& buffers, const std::string& name)
{
    const Outcome got = PrintSeries(setup, buffers, false);
    const Outcome expected = PrintSeries(setup, buffers, true);
    EXPECT_EQ(got.Answers, expected.Answers) << name;
    EXPECT_TRUE(got.Events == expected.Events) << name << ": output calls differ "
                                               << FirstDifference(got.Events, expected.Events);
    EXPECT_TRUE(got.Expanded == expected.Expanded) << name << ": expansions differ "
                                                   << FirstDifference(got.Expanded, expected.Expanded);
    EXPECT_EQ(got.States, expected.States) << name;
}

// Every text path the processor has, one after the other.
TEST(Sameness, GeneratedPrintsMatchTheReference)
{
    for (const format::tTextPath path : format_test::SupportedTextPaths()) {
        const format_test::ForcedTextPath forced(path);
        int compared = 0;
        for (const PrinterSetup& setup : AllSetups()) {
            for (std::uint32_t seed = 1; seed <= kSeedsPerSetup; ++seed) {
                format_test::CaseRandom random(seed * 7919u + static_cast<std::uint32_t>(compared));
                std::vector<std::string> buffers;
                for (int n = 1 + random.Below(3); n > 0; --n)
                    buffers.push_back(format_test::GeneratePrintBuffer(random, 4 + random.Below(30)));
                ExpectSameAsTheReference(setup, buffers, Describe(setup, seed) + ", " + format::TextPathName(path));
                ++compared;
            }
        }
        EXPECT_EQ(compared, static_cast<int>(AllSetups().size() * kSeedsPerSetup));
    }
}

// Text runs that reach past the end of the formatter's output block, at every place around
// it: the block's first capacity (tOutputAccumulator::kFirstCapacity) falls inside a long run
// of text, preceded by a few commands, on a fresh printer and on one that printed before.
TEST(Sameness, TextRunsAcrossTheOutputBlocksEndMatchTheReference)
{
    const std::string kText = "Hello, \xc0\xe1\xe2 world 0123456789\r\n";
    for (const format::tTextPath path : format_test::SupportedTextPaths()) {
        const format_test::ForcedTextPath forced(path);
        for (const bool escape : {false, true}) {
            for (const Translation translate : {Translation::Base, Translation::CodePage, Translation::Lists}) {
                const PrinterSetup setup{escape, true, 1, translate, false, Failing::None, true, false};
                for (int lead = 0; lead < 80; ++lead) {
                    format_test::CaseRandom random(static_cast<std::uint32_t>(lead + 1));
                    std::string buffer = ESC "@" ESC "5" + std::string(static_cast<std::size_t>(lead), 'L') + ESC "4";
                    while (buffer.size() < 1200) {
                        buffer += kText;
                        if (random.Percent(10))
                            buffer.push_back('\0');
                    }
                    buffer += ESC "1" "tail";
                    ExpectSameAsTheReference(setup, {buffer, buffer + buffer}, Describe(setup, 0) + ", lead " +
                                                                                 std::to_string(lead) + ", " +
                                                                                 format::TextPathName(path));
                }
            }
        }
    }
}

}  // namespace
