// The driver's own file name and the start-up record of the host executable.
#include "config/SelfName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/tests/FakeLoader.h"

namespace config {
namespace {

using ::testing::ElementsAre;
using testing::FakeLoader;

struct NameCase {
    std::string Full;
    std::string Expected;
};

TEST(SelfName, FileNameIsThePartAfterTheLastBackslash)
{
    const NameCase cases[] = {
        {"C:\\Pos\\Drivers\\printer.dll", "printer.dll"},
        {"printer.dll", "printer.dll"},  // no backslash: the whole name
        {"", ""},
        {"C:\\Pos\\", ""},
        {"\\\\server\\share\\SP298.DLL", "SP298.DLL"},
        {"C:/Pos/Drivers/printer.dll", "C:/Pos/Drivers/printer.dll"},  // only backslashes separate
        {"C:\\My Drivers\\sp 298.dll", "sp 298.dll"},
    };
    FakeLoader fake;
    for (const NameCase& row : cases) {
        SCOPED_TRACE(row.Full);
        EXPECT_EQ(FileNameWithoutDirectory(row.Full), row.Expected);
        fake.OwnFileName = row.Full;
        EXPECT_EQ(GetSelfFileName(), row.Expected);
    }
}

TEST(SelfName, NamesTheOwnModule)
{
    FakeLoader fake;
    GetSelfFileName();
    EXPECT_THAT(fake.Events, ElementsAre("GetModuleFileName own"));
}

// At most 255 characters of the full name are read.
TEST(SelfName, LongNameIsReadUpTo255Characters)
{
    FakeLoader fake;
    fake.OwnFileName = "C:\\" + std::string(240, 'd') + "\\printer.dll";
    const std::string read = fake.OwnFileName.substr(0, 255);
    EXPECT_EQ(GetSelfFileName(), read.substr(read.rfind('\\') + 1));
    fake.OwnFileName = std::string(300, 'n');
    EXPECT_EQ(GetSelfFileName(), std::string(255, 'n'));
}

TEST(SelfName, NoNameFromThePlatformIsEmpty)
{
    // The built-in native loader knows no module.
    EXPECT_EQ(GetSelfFileName(), "");
}

TEST(SelfName, OwnModuleIsTheInstance)
{
    FakeLoader fake;
    EXPECT_EQ(fake.NameOf(OwnModule()), "own");
}

}  // namespace
}  // namespace config
