// The formatter against the reference formatter on a device: the device's own translation
// (character set 0 on the code page, translation lists with the underscore rule and dropped
// control bytes, character set 1 with lists of unequal length) and the device's defaults,
// on both output paths, on generated print buffers printed in turn on one device, with every
// output succeeding, every second one failing, or one raising.  The output calls (bytes,
// modes, brackets, answers), pauses, answers and states must be the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/TDevice.h"
#include "format/tests/GeneratedPrints.h"
#include "format/tests/reference/ReferenceFormatter.h"
#include "tests/support/FakeErrorLibrary.h"

namespace {

// Chooses the translation of character set 0. CodePage keeps what LoadSettings gave; the other two
// store their own lists and turn the code page off.
enum class Sets { CodePage, Lists, ControlLists };

struct DeviceSetup {
    const char* Name;
    bool Escape;
    Sets CharSets;
    int Failing;  // 0 none, 2 every second, -3 the third raises
};

// Replaces the output and delay functions of TDevice with ones that write text events, so no port
// is needed and both formatters can be compared through the same device class.
class RecordingDevice : public driver::TDevice {
public:
    explicit RecordingDevice(const DeviceSetup& setup) : Setup(setup)
    {
        // The settings are loaded first, so that the lists stored below are what remains in the
        // character sets.
        LoadSettings();
        if (setup.CharSets != Sets::CodePage) {
            // Position by position, Lists sets 'a' against 'b', 'A' against 'B', C0 against E0 and
            // CR against LF. ControlLists starts with 'a' against 01 and 'b' against 02, then
            // exchanges CR and LF.
            CharSets[0].FromChars.Store(setup.CharSets == Sets::Lists ? "aA\xc0\r" : "ab\r\n~");
            CharSets[0].ToChars.Store(setup.CharSets == Sets::Lists ? "bB\xe0\n" : "\x01\x02\n\r\x00");
            CharSets[0].UseCodePage = 0;
        }
        CharSets[1].SelectSequence.Store("\x1bR\x07");
        // Five characters stand against two, so 'z', LF and CR have no counterpart in ToChars.
        CharSets[1].FromChars.Store("xyz\n\r");
        CharSets[1].ToChars.Store("XY");
    }

    bool UsesEscapeOutput() const override { return Setup.Escape; }
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override { return Output("out", data, length); }
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t mode) override
    {
        // The mode becomes part of the event ("esc1"), so a command sent with the right bytes but
        // another mode counts as a difference.
        return Output("esc" + std::to_string(mode), data, length);
    }
    // Nothing waits here; the pause is recorded in its place among the outputs.
    void Delay(std::int32_t milliseconds) override { Events.push_back("delay " + std::to_string(milliseconds)); }

    std::vector<std::string> Events;

private:
    bool Output(const std::string& kind, const std::uint8_t* data, std::int32_t length)
    {
        const int call = ++Calls;
        // With Failing at 2, calls 2, 4, 6 and so on answer false. With -3 this stays true, so the
        // third event ends in " +" and is recorded before the exception leaves; later calls
        // succeed again, because Calls has moved past 3.
        const bool sent = !(Setup.Failing > 0 && call % Setup.Failing == 0);
        Events.push_back(kind + " depth " + std::to_string(testing_support::FakeErrorLibrary::Current->ProtocolDepth) +
                         " " + std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)) +
                         (sent ? " +" : " -"));
        if (Setup.Failing < 0 && call == -Setup.Failing)
            throw std::runtime_error("output raises");
        return sent;
    }

    DeviceSetup Setup;
    int Calls = 0;
};

// Runs one formatter over all the buffers on one fresh device and returns its events. Width,
// height, character set and command mode carry over from one buffer to the next.
std::vector<std::string> PrintSeries(const DeviceSetup& setup, const std::vector<std::string>& buffers, bool reference)
{
    // Must exist before the device prints, since Output reads the protocol depth through
    // FakeErrorLibrary::Current.
    testing_support::FakeErrorLibrary errors;
    RecordingDevice device(setup);
    for (const std::string& buffer : buffers) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
        const auto size = static_cast<std::int32_t>(buffer.size());
        std::string answer;
        try {
            answer = (reference ? format_reference::Print(device, data, size) : device.Print(data, size)) ? "true"
                                                                                                          : "false";
        } catch (const std::runtime_error&) {
            // The exception ends only this buffer; the next one starts from whatever state the
            // formatter left behind.
            answer = "raises";
        }
        // Recording the state after each buffer shows a difference even when it has not yet
        // changed an output.
        device.Events.push_back("answer " + answer + ", width " + std::to_string(device.WidthState) + ", height " +
                                std::to_string(device.HeightState) + ", set " + std::to_string(device.ActiveCharSet) +
                                ", command mode " + std::to_string(device.CommandMode));
    }
    return device.Events;
}

const DeviceSetup kSetups[] = {
    {"memory path, code page", false, Sets::CodePage, 0},
    {"escape path, code page", true, Sets::CodePage, 0},
    {"memory path, lists", false, Sets::Lists, 0},
    {"escape path, lists", true, Sets::Lists, 0},
    {"memory path, lists to control bytes", false, Sets::ControlLists, 0},
    {"escape path, lists to control bytes", true, Sets::ControlLists, 0},
    {"escape path, code page, every second output fails", true, Sets::CodePage, 2},
    {"memory path, lists, every second output fails", false, Sets::Lists, 2},
    {"escape path, lists, the third output raises", true, Sets::Lists, -3},
    {"memory path, code page, the third output raises", false, Sets::CodePage, -3},
};

TEST(DeviceSameness, GeneratedPrintsMatchTheReference)
{
    for (const DeviceSetup& setup : kSetups) {
        for (std::uint32_t seed = 1; seed <= 40; ++seed) {
            format_test::CaseRandom random(seed);
            std::vector<std::string> buffers;
            // The number of buffers is drawn once, before the first buffer, and the buffers take
            // their draws from the same generator. Changing the order of draws changes the case
            // that a seed stands for.
            for (int n = 1 + random.Below(3); n > 0; --n)
                buffers.push_back(format_test::GeneratePrintBuffer(random, 4 + random.Below(30)));
            const std::vector<std::string> got = PrintSeries(setup, buffers, false);
            const std::vector<std::string> expected = PrintSeries(setup, buffers, true);
            // Comparing with == keeps a failure message to the setup, the seed and the two event
            // counts, enough to run the case again, instead of both lists with their raw bytes.
            EXPECT_TRUE(got == expected) << setup.Name << ", seed " << seed << ": " << got.size() << " events, the reference "
                                         << expected.size();
        }
    }
}

}  // namespace
