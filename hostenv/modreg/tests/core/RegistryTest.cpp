// The registry's records, refusals and log with a scripted host.
#include "hostenv/modreg/core/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "abi/PString.h"
#include "hostenv/common/TextCase.h"
#include "hostenv/modreg/core/LogBuffer.h"

namespace modreg {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// File names compare without regard to letter case, as on Windows.
using NoCaseLess = hostenv::LessNoCase;

// Libraries by name with an operating-system reference count each; Load and Free outside
// the lock are checked.
class FakeHost : public RegistryHost {
public:
    // The address of a count serves as the module handle. Map nodes do not move when others are
    // added, so a handle stays valid as long as its entry exists.
    std::map<std::string, int, NoCaseLess> References;  // loadable names and their reference counts
    int LockDepth = 0;
    // Once set it stays set, so one check at the end of a test covers the calls before it.
    bool LoadedOrFreedUnderLock = false;
    std::vector<std::string> Emitted;

    // Looks a handle up without adding a reference, so tests can name a module and leave the
    // counts as they are.
    void* Handle(const std::string& name)
    {
        auto found = References.find(name);
        return found == References.end() ? nullptr : &found->second;
    }

    void* Load(const std::string& name, std::uint32_t& error) override
    {
        LoadedOrFreedUnderLock |= LockDepth != 0;
        auto found = References.find(name);
        if (found == References.end()) {
            // Comes back in the "LoadLibraryA failed" line that LogsWhatItDoes expects.
            error = 126;
            return nullptr;
        }
        ++found->second;
        return &found->second;
    }
    bool Free(void* module) override
    {
        LoadedOrFreedUnderLock |= LockDepth != 0;
        int* count = static_cast<int*>(module);
        // A Free without a matching Load fails instead of driving the count below zero.
        if (*count == 0)
            return false;
        --*count;
        return true;
    }
    void Lock() override { ++LockDepth; }
    void Unlock() override { --LockDepth; }
    // Keeps every line, while the registry's own log is cut to kLogHistory.
    void Emit(const std::string& line) override { Emitted.push_back(line); }
};

class RegistryTest : public ::testing::Test {
protected:
    // Only these two names can be loaded; another name, such as MISSING.DLL, makes Load fail.
    RegistryTest() { host.References = {{"CFGSTORE.DLL", 0}, {"SERIAL.DLL", 0}}; }

    std::int32_t Register(const char* name, std::int32_t& id, const char* role = "Driver parameters provider")
    {
        // Lives only for this call, so the description that tests read back later must be the
        // registry's copy.
        const PString description(role);
        return registry.Register(name, 0, 65534, &id, description.Bytes);
    }

    // Declared before registry, which holds a reference to it and is therefore destroyed first.
    FakeHost host;
    Registry registry{host};
};

TEST_F(RegistryTest, RegistersLoadsAndAnswersTheRecord)
{
    std::int32_t id = 0;
    EXPECT_EQ(Register("CFGSTORE.DLL", id), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 1);
    const DllInfoRecord* record = registry.Info(id);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Module, host.Handle("CFGSTORE.DLL"));
    EXPECT_EQ(LoadPString(record->Name), "CFGSTORE.DLL");
    EXPECT_EQ(LoadPString(record->Description), "Driver parameters provider");
    EXPECT_EQ(record->Count, 1);
    // Asked in lower case to show that the count ignores letter case.
    EXPECT_EQ(registry.RegistrationCount("cfgstore.dll"), 1);
    EXPECT_FALSE(host.LoadedOrFreedUnderLock);
}

// One record per library: a second registration counts on it and gives its extra reference
// back, and only the last UnRegisterDLL frees the library.
TEST_F(RegistryTest, LibraryRegisteredTwiceIsFreedByItsLastUnregister)
{
    std::int32_t first = 0, second = 0;
    Register("CFGSTORE.DLL", first);
    // Other letter case and another role, yet the fake answers the same handle, so the call lands
    // on the first record and its description is kept.
    Register("cfgstore.dll", second, "another role");
    EXPECT_EQ(second, first);
    // Load raised it to 2 and the registry gave the extra reference back.
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 1);
    EXPECT_EQ(registry.RegistrationCount("CFGSTORE.DLL"), 2);
    EXPECT_EQ(LoadPString(registry.Info(first)->Description), "Driver parameters provider");

    void* module = host.Handle("CFGSTORE.DLL");
    EXPECT_EQ(registry.Unregister(module), 1);
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 1);
    EXPECT_EQ(registry.RegistrationCount("CFGSTORE.DLL"), 1);
    // Fetched while one registration is open, because Info answers null after the last one closes;
    // the pointer is read again below.
    const DllInfoRecord* record = registry.Info(first);
    EXPECT_EQ(registry.Unregister(module), 1);
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 0);
    EXPECT_EQ(registry.RegistrationCount("CFGSTORE.DLL"), 0);
    EXPECT_EQ(registry.Info(first), nullptr);
    EXPECT_EQ(record->Count, 0);  // still readable
    // No active record has this module any more, so the call ends before it reaches Free.
    EXPECT_EQ(registry.Unregister(module), 0);
    EXPECT_FALSE(host.LoadedOrFreedUnderLock);

    // Registered anew: its old record and id serve it again, so opening and closing a printer
    // again and again does not make the registry grow.
    std::int32_t third = 0;
    Register("Cfgstore.DLL", third);
    EXPECT_EQ(third, first);
    // The same address as before, so a host that kept the pointer sees the new registration
    // through it.
    EXPECT_EQ(registry.Info(third), record);
    EXPECT_EQ(record->Count, 1);
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 1);
    // Another library does not take a freed record of another name.
    std::int32_t serial = 0;
    // A different module with a different key, so it gets a fresh record with id 2.
    Register("SERIAL.DLL", serial);
    EXPECT_NE(serial, first);
}

TEST_F(RegistryTest, RefusedNamesLoadNothingUntilCleared)
{
    registry.Refuse("cfgstore.DLL");
    // A value the registry would not hand out here, so an unwanted write to *registration shows.
    std::int32_t id = 99;
    EXPECT_EQ(Register("CFGSTORE.DLL", id), -1);
    EXPECT_EQ(id, 99);
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 0);
    // A refusal concerns one name; other libraries still load.
    EXPECT_EQ(Register("SERIAL.DLL", id), 1);
    registry.ClearRefusals();
    EXPECT_EQ(Register("CFGSTORE.DLL", id), 1);
}

TEST_F(RegistryTest, BadArgumentsAndFailedLoadsAnswerZero)
{
    std::int32_t id = 99;
    EXPECT_EQ(Register("MISSING.DLL", id), 0);
    EXPECT_EQ(Register("", id), 0);
    EXPECT_EQ(Register(nullptr, id), 0);
    // The missing address is noticed before the load, which the zero reference count below
    // confirms.
    EXPECT_EQ(registry.Register("CFGSTORE.DLL", 0, 65534, nullptr, nullptr), 0);
    EXPECT_EQ(id, 99);
    EXPECT_EQ(host.References["CFGSTORE.DLL"], 0);
    // Without a description the record holds an empty one.
    EXPECT_EQ(registry.Register("CFGSTORE.DLL", 0, 65534, &id, nullptr), 1);
    EXPECT_EQ(LoadPString(registry.Info(id)->Description), "");
}

TEST_F(RegistryTest, UnknownIdsAndModules)
{
    // With nothing registered even id 1 lies past the end; 0 and -1 test the lower bound.
    for (const std::int32_t id : {0, -1, 1, 2, 1000})
        EXPECT_EQ(registry.Info(id), nullptr) << id;
    EXPECT_EQ(registry.Unregister(nullptr), 0);
    // A real handle that was never registered: the registry must answer 0 and not pass it to the
    // host.
    EXPECT_EQ(registry.Unregister(host.Handle("SERIAL.DLL")), 0);
    EXPECT_EQ(host.References["SERIAL.DLL"], 0);
    EXPECT_EQ(registry.RegistrationCount(nullptr), 0);
    EXPECT_EQ(registry.RegistrationCount(""), 0);
}

TEST_F(RegistryTest, LogsWhatItDoes)
{
    std::int32_t id = 0;
    Register("CFGSTORE.DLL", id);
    registry.Info(id);
    registry.Refuse("SERIAL.DLL");
    Register("SERIAL.DLL", id);
    Register("MISSING.DLL", id);
    registry.Unregister(host.Handle("CFGSTORE.DLL"));
    registry.Unregister(nullptr);
    // The handle is an address that differs between runs, so its text is computed rather than
    // written out.
    const std::string module = HandleText(host.Handle("CFGSTORE.DLL"));
    const std::vector<std::string> expected = {
        "RegisterDLLs CFGSTORE.DLL (Driver parameters provider) kind 0 flags 65534: registration 1, module " +
            module + ", count 1",
        "GetDLLInfo 1: CFGSTORE.DLL, module " + module,
        "refusing SERIAL.DLL",
        "RegisterDLLs SERIAL.DLL: refused",
        "RegisterDLLs MISSING.DLL: LoadLibraryA failed, error 126",
        "UnRegisterDLL " + module + " (CFGSTORE.DLL): count 0, freeing",
        "UnRegisterDLL 0x00000000: unknown module",
    };
    // Seven calls give seven lines, failed and refused ones included.
    EXPECT_EQ(host.Emitted, expected);
    // Asking for more lines than exist answers just those there are.
    EXPECT_EQ(registry.LastLogLines(100), expected);
    EXPECT_THAT(registry.LastLogLines(2), ElementsAre(expected[5], expected[6]));
    EXPECT_THAT(registry.LastLogLines(0), IsEmpty());
    EXPECT_THAT(registry.LastLogLines(-5), IsEmpty());
}

TEST_F(RegistryTest, LogKeepsTheLast256Lines)
{
    for (int i = 0; i < 300; ++i)
        registry.Refuse(("N" + std::to_string(i)).c_str());
    // Of 300 lines the first 300 - 256 = 44, N0 to N43, have dropped out, so N44 is the oldest
    // left.
    const std::vector<std::string> lines = registry.LastLogLines(1000);
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines.front(), "refusing N44");
    EXPECT_EQ(lines.back(), "refusing N299");
}

struct BufferCase {
    const char* Name;
    std::int32_t Size;
    std::int32_t Written;
    const char* Text;
};

TEST(LogBuffer, WholeLinesNewestKept)
{
    // With their line breaks they take 4, 4 and 6 bytes, 14 in all, so 15 is the smallest size
    // that holds them and the closing zero. At size 14 there is room for 13: "three" and "two" use
    // 10, and the 3 left are too few for "one".
    const std::vector<std::string> lines = {"one", "two", "three"};
    const BufferCase cases[] = {
        {"all fit", 64, 3, "one\ntwo\nthree\n"},
        {"exactly", 15, 3, "one\ntwo\nthree\n"},
        {"one byte short", 14, 2, "two\nthree\n"},
        {"newest only", 7, 1, "three\n"},
        {"none fits", 6, 0, ""},
        {"only the zero", 1, 0, ""},
    };
    for (const BufferCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Larger than the biggest Size and filled with '#', so a write past the stated size is
        // visible.
        std::string buffer(80, '#');
        EXPECT_EQ(WriteLogLines(lines, buffer.data(), row.Size), row.Written);
        EXPECT_STREQ(buffer.c_str(), row.Text);
        // From offset Size to the end the filler must be intact.
        EXPECT_EQ(buffer.find_first_not_of('#', static_cast<std::size_t>(row.Size)), std::string::npos);
    }
    EXPECT_EQ(WriteLogLines(lines, nullptr, 10), 0);
    char untouched = '#';
    // Size 0 leaves no room even for the closing zero, so the byte must stay as it was.
    EXPECT_EQ(WriteLogLines(lines, &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
}

}  // namespace
}  // namespace modreg
