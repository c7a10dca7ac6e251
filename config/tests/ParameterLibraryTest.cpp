// Parameter access with a scripted loader, registry and parameter library.
#include "config/ParameterLibrary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "abi/PString.h"
#include "config/ModuleRegistry.h"
#include "config/tests/FakeLoader.h"

namespace config {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeLoader;
using testing::kIntMarker;
using testing::kTextMarker;

// A 256-byte pstr buffer pre-filled with the marker.
struct TextBuffer {
    // The tests pass 255, one less than this size, as the largest text maximum.
    std::uint8_t Bytes[kPStringBufferSize];
    TextBuffer() { std::memset(Bytes, kTextMarker, sizeof(Bytes)); }
    // Looks at the whole buffer, so a single changed byte anywhere makes it false, even one beyond
    // the end of a short text.
    bool Untouched() const
    {
        for (const std::uint8_t b : Bytes)
            if (b != kTextMarker)
                return false;
        return true;
    }
};

// Member order matters: parameters is constructed from registry, and members are destroyed in
// reverse order, so fake is still there while the other two go.
class ParameterLibraryTest : public ::testing::Test {
protected:
    FakeLoader fake;
    ModuleRegistry registry;
    ParameterLibrary parameters{registry};

    // The two installs stay separate in the fake so that a test can leave one of them out and see
    // how requests behave without it.
    void InstallBoth()
    {
        fake.InstallRegistry();
        fake.InstallParameterLibrary();
    }

    // Each of the three operations once, on fresh marked outputs; true when none was written.
    bool AllAnswerFalseUntouched()
    {
        // Outputs start with markers and not with zeros, so that a failing request which clears
        // its output to 0 or to an empty text is noticed too.
        std::int32_t value = kIntMarker;
        TextBuffer text;
        TextBuffer name;
        std::uint32_t port = static_cast<std::uint32_t>(kIntMarker);
        // The || chain stops at the first true, so all three operations run only while each
        // answers false. Tests that count three RegisterDLLs events afterwards rely on this; a
        // true answer makes the helper return false anyway.
        const bool anyTrue = parameters.GetInt(0, 1, value) || parameters.GetText(0, 2, text.Bytes, 255) ||
                             parameters.GetPortBinding(0, name.Bytes, 255, port);
        return !anyTrue && value == kIntMarker && text.Untouched() && name.Untouched() &&
               port == static_cast<std::uint32_t>(kIntMarker);
    }
};

TEST_F(ParameterLibraryTest, LoadsTheLibraryThroughTheRegistryOnFirstRequest)
{
    InstallBoth();
    fake.IntValue = 9600;
    std::int32_t value = kIntMarker;
    EXPECT_TRUE(parameters.GetInt(3, 0, value));
    EXPECT_EQ(value, 9600);
    // ASSERT and not EXPECT, because the next lines index element 0 of the vector.
    ASSERT_EQ(fake.RegisterCalls.size(), 1u);
    EXPECT_EQ(fake.RegisterCalls[0].Name, "CFGSTORE.DLL");
    EXPECT_EQ(fake.RegisterCalls[0].Description, "Driver parameters provider");
    EXPECT_EQ(fake.RegisterCalls[0].Kind, 0);
    EXPECT_EQ(parameters.LibraryModule(), fake.Handle("CFGSTORE.DLL"));

    // Later requests neither load nor look up again.
    fake.Events.clear();
    // Number 1 was not asked for before, and the text request below is another operation. Both
    // must still use the entry found by the first GetInt.
    EXPECT_TRUE(parameters.GetInt(3, 1, value));
    TextBuffer text;
    EXPECT_TRUE(parameters.GetText(3, 2, text.Bytes, 255));
    EXPECT_THAT(fake.EventsOf("RegisterDLLs"), IsEmpty());
    EXPECT_THAT(fake.EventsOf("LoadLibrary"), IsEmpty());
    EXPECT_THAT(fake.EventsOf("GetProcAddress"), IsEmpty());
}

TEST_F(ParameterLibraryTest, WithoutTheLibraryEveryRequestFailsUntouchedAndTriesAgain)
{
    fake.InstallRegistry();
    EXPECT_TRUE(AllAnswerFalseUntouched());
    // One registration attempt for each of the three requests: a failed load is not remembered,
    // which is what lets the request further down succeed.
    EXPECT_EQ(fake.EventsOf("RegisterDLLs").size(), 3u);
    EXPECT_THAT(fake.EventsOf("GetParamValue"), IsEmpty());

    // Once it is there, the next request loads it.
    fake.InstallParameterLibrary();
    fake.IntValue = 42;
    std::int32_t value = kIntMarker;
    // The same parameters object is used, so the three earlier failures must have left nothing
    // behind that blocks a later load.
    EXPECT_TRUE(parameters.GetInt(0, 1, value));
    EXPECT_EQ(value, 42);
}

TEST_F(ParameterLibraryTest, RefusedLibraryFailsUntouchedAndIsTriedAgain)
{
    InstallBoth();
    fake.Refused = {"CFGSTORE.DLL"};
    EXPECT_TRUE(AllAnswerFalseUntouched());
    EXPECT_EQ(fake.EventsOf("RegisterDLLs").size(), 3u);
    // Three refused registrations but a single LoadLibrary, that of the registry itself. A refusal
    // is final for the request: there is no fall-back to loading CFGSTORE.DLL directly, unlike the
    // case where the registry is absent.
    EXPECT_THAT(fake.EventsOf("LoadLibrary"), ElementsAre("LoadLibrary MODREG.DLL"));
}

TEST_F(ParameterLibraryTest, WithoutRegistryTheLibraryIsLoadedPlainly)
{
    fake.InstallParameterLibrary();
    std::int32_t value = kIntMarker;
    EXPECT_TRUE(parameters.GetInt(0, 1, value));
    // The order shows that the registry is tried first and that the direct load follows only after
    // this has failed.
    EXPECT_THAT(fake.EventsOf("LoadLibrary"), ElementsAre("LoadLibrary MODREG.DLL failed", "LoadLibrary CFGSTORE.DLL"));
}

// A library without GetParamValue stays loaded; every request answers false untouched, with
// no new load or lookup.
TEST_F(ParameterLibraryTest, MissingEntryFailsUntouchedWithoutNewAttempts)
{
    fake.InstallRegistry();
    // The argument false installs the library without its GetParamValue entry.
    fake.InstallParameterLibrary(false);
    EXPECT_TRUE(AllAnswerFalseUntouched());
    // One registration for three requests. A missing library is tried again each time, but a
    // loaded one that lacks the entry is kept and its failed lookup is remembered.
    EXPECT_THAT(fake.EventsOf("RegisterDLLs"), ElementsAre("RegisterDLLs CFGSTORE.DLL"));
    // The registry's three entries are looked up once when it is loaded, then the library's one
    // entry. The list is exact, so a second lookup of GetParamValue by the later requests would
    // fail here.
    EXPECT_THAT(fake.EventsOf("GetProcAddress"),
                ElementsAre("GetProcAddress MODREG.DLL RegisterDLLs", "GetProcAddress MODREG.DLL GetDLLInfo",
                            "GetProcAddress MODREG.DLL UnRegisterDLL", "GetProcAddress CFGSTORE.DLL GetParamValue"));
    EXPECT_EQ(parameters.LibraryModule(), fake.Handle("CFGSTORE.DLL"));
}

// The library's false is the answer; the outputs hold what it wrote.
TEST_F(ParameterLibraryTest, LibraryFalseIsAnsweredWithWhatItWrote)
{
    InstallBoth();
    // The fake still writes IntValue and TextValue with this result, which lets the test tell a
    // passed-on false from a request that never reached the library.
    fake.ParamResult = 0;
    fake.IntValue = 17;
    fake.TextValue = "left";
    std::int32_t value = kIntMarker;
    EXPECT_FALSE(parameters.GetInt(0, 1, value));
    EXPECT_EQ(value, 17);
    TextBuffer text;
    EXPECT_FALSE(parameters.GetText(0, 1, text.Bytes, 255));
    EXPECT_EQ(LoadPString(text.Bytes), "left");

    // Any non-zero byte is true.
    fake.ParamResult = 0x80;
    // 0x80 has its lowest bit clear and is not 1, so testing that bit or comparing with 1 would
    // wrongly give false.
    EXPECT_TRUE(parameters.GetInt(0, 1, value));
}

// The caller's set and number go to the library unchanged; the port binding is number -1.
// GetParamInt gives a 256-byte scratch text with maximum 255, the others the caller's buffer
// and maximum.
TEST_F(ParameterLibraryTest, ArgumentsReachTheLibraryUnchanged)
{
    InstallBoth();
    // The extremes would expose any narrowing or clamping on the way. The value -1 is also the
    // port binding's number, and GetInt and GetText must pass it on like any other.
    const std::int32_t numbers[] = {0, 1, 7, -1, -2, 255, 1000, INT_MAX, INT_MIN};
    const std::int32_t sets[] = {0, 1, 255};
    for (const std::int32_t set : sets) {
        for (const std::int32_t number : numbers) {
            SCOPED_TRACE(::testing::Message() << "set " << set << " number " << number);
            // Clearing here makes the indexes 0 to 2 below refer to the three calls of this round.
            fake.ParamCalls.clear();
            std::int32_t value = 0;
            TextBuffer text;
            TextBuffer name;
            std::uint32_t port = 0;
            // The answers are ignored on purpose; only the recorded arguments count. The call
            // order int, text, port fixes which record is which.
            parameters.GetInt(set, number, value);
            parameters.GetText(set, number, text.Bytes, 100);
            parameters.GetPortBinding(set, name.Bytes, 200, port);
            ASSERT_EQ(fake.ParamCalls.size(), 3u);
            // References into the vector stay valid because no request is made between here and
            // the clear of the next round.
            const testing::ParamCall& i = fake.ParamCalls[0];
            const testing::ParamCall& t = fake.ParamCalls[1];
            const testing::ParamCall& p = fake.ParamCalls[2];
            EXPECT_EQ(i.Set, set);
            EXPECT_EQ(t.Set, set);
            EXPECT_EQ(p.Set, set);
            EXPECT_EQ(i.Number, number);
            EXPECT_EQ(t.Number, number);
            EXPECT_EQ(p.Number, -1);
            EXPECT_EQ(i.TextMax, 255);
            EXPECT_EQ(t.TextMax, 100);
            EXPECT_EQ(p.TextMax, 200);
            // The library gets both an integer and a text output on every call, also when the
            // caller wants only one of them.
            for (const testing::ParamCall* call : {&i, &t, &p})
                EXPECT_TRUE(call->IntGiven && call->TextGiven);
        }
    }
}

TEST_F(ParameterLibraryTest, OutputsReachTheCaller)
{
    InstallBoth();
    fake.IntValue = 0x3F8;
    fake.TextValue = "SERIAL.DLL";
    TextBuffer name;
    std::uint32_t port = 0;
    EXPECT_TRUE(parameters.GetPortBinding(0, name.Bytes, 255, port));
    // The port comes from the library's integer output and the name from its text output, both
    // filled by one call.
    EXPECT_EQ(port, 0x3F8u);
    EXPECT_EQ(LoadPString(name.Bytes), "SERIAL.DLL");

    // A port word with the top bit set arrives as the same 32 bits.
    fake.IntValue = INT_MIN;
    EXPECT_TRUE(parameters.GetPortBinding(0, name.Bytes, 255, port));
    // INT_MIN is -2147483648; converted to unsigned, modulo 2 to the 32nd, it becomes 2147483648,
    // which is 0x80000000.
    EXPECT_EQ(port, 0x80000000u);

    // GetParamText's scratch integer is not the caller's business; the text is.
    fake.TextValue = "1B 40";
    TextBuffer text;
    EXPECT_TRUE(parameters.GetText(0, 5, text.Bytes, 255));
    EXPECT_EQ(LoadPString(text.Bytes), "1B 40");
}

// The key is the driver's file name at the time of each request.
TEST_F(ParameterLibraryTest, KeyIsTheFileNameAtEachRequest)
{
    InstallBoth();
    std::int32_t value = 0;
    TextBuffer text;
    std::uint32_t port = 0;
    // The three names differ in case and in having a directory. A key remembered from the first
    // request would show up as printer.dll in all three records.
    fake.OwnFileName = "C:\\Pos\\Drivers\\printer.dll";
    parameters.GetInt(0, 1, value);
    fake.OwnFileName = "C:\\Pos\\Drivers\\PRINTER2.DLL";
    parameters.GetText(0, 1, text.Bytes, 255);
    fake.OwnFileName = "copy.dll";
    parameters.GetPortBinding(0, text.Bytes, 255, port);
    ASSERT_EQ(fake.ParamCalls.size(), 3u);
    EXPECT_EQ(fake.ParamCalls[0].Key, "printer.dll");
    // The case is kept as the platform gave it; the key is not folded.
    EXPECT_EQ(fake.ParamCalls[1].Key, "PRINTER2.DLL");
    EXPECT_EQ(fake.ParamCalls[2].Key, "copy.dll");
}

TEST_F(ParameterLibraryTest, ShutdownGivesTheLibraryBackToTheRegistry)
{
    InstallBoth();
    std::int32_t value = 0;
    // This request loads the library, so that Shutdown has something to give back.
    parameters.GetInt(0, 1, value);
    fake.Events.clear();
    parameters.Shutdown();
    // The complete event list is compared, so any other recorded loader call during Shutdown would
    // fail the test as well.
    EXPECT_THAT(fake.Events, ElementsAre("UnRegisterDLL CFGSTORE.DLL"));
    EXPECT_EQ(parameters.LibraryModule(), nullptr);
}

TEST_F(ParameterLibraryTest, ShutdownWithoutTheLibraryTouchesNothing)
{
    InstallBoth();
    parameters.Shutdown();
    EXPECT_THAT(fake.Events, IsEmpty());
    // Shutdown must not load the registry just to give back a library that was never requested.
    EXPECT_EQ(registry.RegistryModule(), nullptr);
}

}  // namespace
}  // namespace config
