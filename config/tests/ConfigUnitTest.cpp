// The driver's configuration functions on the process-wide state, and the unit's start-up and
// shut-down steps in the order the driver runs them.
#include "config/ConfigUnit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "abi/PString.h"
#include "config/Config.h"
#include "config/tests/FakeLoader.h"

namespace config {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeLoader;

// Leaves the process-wide state empty again, as a fresh driver has it.
class ConfigUnitTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ShutdownParameterUnit();
        ShutdownModuleRegistry();
    }

    FakeLoader fake;
};

TEST_F(ConfigUnitTest, ShutdownReleasesTheParameterLibraryThenFreesTheRegistry)
{
    fake.InstallRegistry();
    fake.InstallParameterLibrary();
    fake.AddModuleFile("SERIAL.DLL");
    std::int32_t value = 0;
    EXPECT_TRUE(GetParamInt(0, 1, value));
    const ModuleHandle port = LoadManagedLibrary("SERIAL.DLL", "Port driver (for printer)", 0);
    EXPECT_EQ(port, fake.Handle("SERIAL.DLL"));

    // The driver's shut-down: port drivers first (by their owners), then these two steps.
    fake.Events.clear();
    EXPECT_TRUE(FreeManagedLibrary(port));
    ShutdownParameterUnit();
    ShutdownModuleRegistry();
    EXPECT_THAT(fake.Events, ElementsAre("UnRegisterDLL SERIAL.DLL", "UnRegisterDLL CFGSTORE.DLL",
                                         "FreeLibrary MODREG.DLL"));
}

TEST_F(ConfigUnitTest, UnusedUnitsTouchNothingAtStartOrShutdown)
{
    fake.InstallRegistry();
    fake.InstallParameterLibrary();
    ShutdownParameterUnit();
    ShutdownModuleRegistry();
    EXPECT_THAT(fake.Events, IsEmpty());
}

TEST_F(ConfigUnitTest, FunctionsShareOneRegistry)
{
    fake.InstallRegistry();
    fake.InstallParameterLibrary();
    fake.TextValue = "SERIAL.DLL";
    fake.IntValue = 0x3F8;
    std::uint8_t name[kPStringBufferSize] = {};
    std::uint32_t port = 0;
    EXPECT_TRUE(GetPortBinding(2, name, 255, port));
    EXPECT_EQ(LoadPString(name), "SERIAL.DLL");
    EXPECT_EQ(port, 0x3F8u);
    std::uint8_t text[kPStringBufferSize] = {};
    EXPECT_TRUE(GetParamText(2, 4, text, 255));
    EXPECT_EQ(GetSelfFileName(), "sp298.dll");
    EXPECT_EQ(LoadManagedLibrary("", "Port driver (for printer)", 0), nullptr);
    EXPECT_THAT(fake.EventsOf("LoadLibrary"), ElementsAre("LoadLibrary MODREG.DLL"));
    EXPECT_EQ(fake.ParamCalls.size(), 2u);
}

}  // namespace
}  // namespace config
