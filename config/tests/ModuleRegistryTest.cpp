// Managed library loading with a scripted loader and module registry.
#include "config/ModuleRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config/tests/FakeLoader.h"
#include "platform/Platform.h"

namespace config {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FakeLoader;

constexpr const char* kPort = "SERIAL.DLL";
constexpr const char* kPortRole = "Port driver (for printer)";

class ModuleRegistryTest : public ::testing::Test {
protected:
    FakeLoader fake;
    ModuleRegistry registry;
};

TEST_F(ModuleRegistryTest, EmptyNameAnswersNullWithoutLoadingTheRegistry)
{
    fake.InstallRegistry();
    fake.AddModuleFile("");
    EXPECT_EQ(registry.Load("", kPortRole, 0), nullptr);
    EXPECT_THAT(fake.Events, IsEmpty());
    EXPECT_EQ(registry.RegistryModule(), nullptr);
}

TEST_F(ModuleRegistryTest, RegistersWithFlagsZerosAndTheDescription)
{
    fake.InstallRegistry();
    fake.AddModuleFile(kPort);
    EXPECT_EQ(registry.Load(kPort, kPortRole, 3), fake.Handle(kPort));
    ASSERT_EQ(fake.RegisterCalls.size(), 1u);
    const testing::RegisterCall& call = fake.RegisterCalls[0];
    EXPECT_EQ(call.Name, kPort);
    EXPECT_EQ(call.Kind, 3);
    EXPECT_EQ(call.Flags, 65534);
    EXPECT_EQ(call.Reserved1, 0);
    EXPECT_TRUE(call.RegistrationGiven);
    EXPECT_EQ(call.Reserved2, 0);
    EXPECT_EQ(call.Description, kPortRole);
    // The handle comes from the record of the registration that RegisterDLLs filled in.
    EXPECT_THAT(fake.Events, ElementsAre("LoadLibrary MODREG.DLL", "GetProcAddress MODREG.DLL RegisterDLLs",
                                         "GetProcAddress MODREG.DLL GetDLLInfo",
                                         "GetProcAddress MODREG.DLL UnRegisterDLL", "RegisterDLLs SERIAL.DLL",
                                         "GetDLLInfo 7"));
}

TEST_F(ModuleRegistryTest, RegistryLoadedOnceAndKept)
{
    fake.InstallRegistry();
    fake.AddModuleFile(kPort);
    registry.Load(kPort, kPortRole, 0);
    registry.Free(fake.Handle(kPort));
    registry.Load(kPort, kPortRole, 0);
    EXPECT_THAT(fake.EventsOf("LoadLibrary"), ElementsAre("LoadLibrary MODREG.DLL"));
    EXPECT_EQ(fake.EventsOf("GetProcAddress").size(), 3u);
}

// Refusal means null, even when the library exists: no plain load is tried.
TEST_F(ModuleRegistryTest, RefusalAnswersNullWithoutPlainLoading)
{
    fake.InstallRegistry();
    fake.AddModuleFile(kPort);
    for (const std::int32_t refusal : {0, -1, -65536}) {
        SCOPED_TRACE(refusal);
        fake.Refused = {kPort};
        fake.RefusalResult = refusal;
        fake.Events.clear();
        EXPECT_EQ(registry.Load(kPort, kPortRole, 0), nullptr);
        EXPECT_THAT(fake.EventsOf("RegisterDLLs"), ElementsAre("RegisterDLLs SERIAL.DLL"));
        EXPECT_THAT(fake.EventsOf("LoadLibrary"), ::testing::Not(::testing::Contains("LoadLibrary SERIAL.DLL")));
        EXPECT_THAT(fake.EventsOf("GetDLLInfo"), IsEmpty());
    }
}

TEST_F(ModuleRegistryTest, RecordWithoutAddressAnswersNullAndGivesTheRegistrationBack)
{
    fake.InstallRegistry();
    fake.AddModuleFile(kPort);
    fake.NullRecords = true;
    fake.NullRecordError = 126;
    EXPECT_EQ(registry.Load(kPort, kPortRole, 0), nullptr);
    // Without a handle the host could never free the library the registry loaded.
    EXPECT_THAT(fake.EventsOf("UnRegisterDLL"), ElementsAre(std::string("UnRegisterDLL ") + kPort));
    // The failed load's report names the registry's error, not the give-back's.
    EXPECT_EQ(platform::LastSystemError(), 126u);
}

// Which registry entries exist decides each operation separately: loading needs RegisterDLLs
// and GetDLLInfo, freeing needs UnRegisterDLL; whatever is missing is done plainly.
struct EntryCase {
    const char* Name;
    std::set<std::string> Entries;
    bool LoadRegisters;
    bool FreeUnregisters;
};

TEST_F(ModuleRegistryTest, MissingEntriesFallBackToPlainLoadingAndFreeing)
{
    const EntryCase cases[] = {
        {"all three", {modreg::kRegisterDLLsName, modreg::kGetDLLInfoName, modreg::kUnRegisterDLLName}, true, true},
        {"no UnRegisterDLL", {modreg::kRegisterDLLsName, modreg::kGetDLLInfoName}, true, false},
        {"no GetDLLInfo", {modreg::kRegisterDLLsName, modreg::kUnRegisterDLLName}, false, true},
        {"no RegisterDLLs", {modreg::kGetDLLInfoName, modreg::kUnRegisterDLLName}, false, true},
        {"none", {}, false, false},
    };
    for (const EntryCase& row : cases) {
        SCOPED_TRACE(row.Name);
        FakeLoader local;
        ModuleRegistry fresh;
        local.InstallRegistry(row.Entries);
        local.AddModuleFile(kPort);
        EXPECT_EQ(fresh.Load(kPort, kPortRole, 0), local.Handle(kPort));
        EXPECT_EQ(local.EventsOf("RegisterDLLs").size(), row.LoadRegisters ? 1u : 0u);
        EXPECT_EQ(local.EventsOf("LoadLibrary").size(), row.LoadRegisters ? 1u : 2u);  // MODREG.DLL [+ plain]
        EXPECT_TRUE(fresh.Free(local.Handle(kPort)));
        EXPECT_EQ(local.EventsOf("UnRegisterDLL").size(), row.FreeUnregisters ? 1u : 0u);
        EXPECT_EQ(local.EventsOf("FreeLibrary").size(), row.FreeUnregisters ? 0u : 1u);
    }
}

// Without a registry, loading and freeing are plain, and every call tries the registry again.
TEST_F(ModuleRegistryTest, WithoutRegistryEveryCallTriesItAgain)
{
    fake.AddModuleFile(kPort);
    EXPECT_EQ(registry.Load(kPort, kPortRole, 0), fake.Handle(kPort));
    EXPECT_TRUE(registry.Free(fake.Handle(kPort)));
    EXPECT_EQ(registry.Load("MISSING.DLL", kPortRole, 0), nullptr);
    const std::vector<std::string> tryRegistry = {
        "LoadLibrary MODREG.DLL failed", "GetProcAddress null RegisterDLLs", "GetProcAddress null GetDLLInfo",
        "GetProcAddress null UnRegisterDLL"};
    std::vector<std::string> expected = tryRegistry;
    expected.push_back("LoadLibrary SERIAL.DLL");
    expected.insert(expected.end(), tryRegistry.begin(), tryRegistry.end());
    expected.push_back("FreeLibrary SERIAL.DLL");
    expected.insert(expected.end(), tryRegistry.begin(), tryRegistry.end());
    expected.push_back("LoadLibrary MISSING.DLL failed");
    EXPECT_EQ(fake.Events, expected);

    // Installed later, it is found by the next call.
    fake.InstallRegistry();
    EXPECT_EQ(registry.Load(kPort, kPortRole, 0), fake.Handle(kPort));
    EXPECT_THAT(fake.EventsOf("RegisterDLLs"), ElementsAre("RegisterDLLs SERIAL.DLL"));
}

// The lookups made with the null handle of a failed load are used as they come back.
TEST_F(ModuleRegistryTest, EntriesFoundWithTheNullHandleAreUsed)
{
    fake.NullModuleHasRegistry = true;
    fake.AddModuleFile(kPort);
    EXPECT_EQ(registry.Load(kPort, kPortRole, 0), fake.Handle(kPort));
    EXPECT_THAT(fake.EventsOf("RegisterDLLs"), ElementsAre("RegisterDLLs SERIAL.DLL"));
    EXPECT_EQ(registry.RegistryModule(), nullptr);
}

TEST_F(ModuleRegistryTest, NullHandleIsPassedOnUnchanged)
{
    {
        SCOPED_TRACE("registry");
        fake.InstallRegistry();
        fake.UnregisterResult = 0;
        EXPECT_FALSE(registry.Free(nullptr));
        EXPECT_THAT(fake.EventsOf("UnRegisterDLL"), ElementsAre("UnRegisterDLL null"));
    }
    {
        SCOPED_TRACE("no registry");
        FakeLoader local;
        ModuleRegistry fresh;
        EXPECT_FALSE(fresh.Free(nullptr));
        EXPECT_THAT(local.EventsOf("FreeLibrary"), ElementsAre("FreeLibrary null failed"));
    }
}

// UnRegisterDLL's one-byte answer is the result: any non-zero byte is true.
TEST_F(ModuleRegistryTest, UnregisterResultIsReadAsOneByte)
{
    fake.InstallRegistry();
    for (const Bool8 answer : {Bool8{0}, Bool8{1}, Bool8{0x80}, Bool8{0xFF}}) {
        SCOPED_TRACE(static_cast<int>(answer));
        fake.UnregisterResult = answer;
        EXPECT_EQ(registry.Free(fake.Handle(kPort)), answer != 0);
    }
}

TEST_F(ModuleRegistryTest, ShutdownFreesTheRegistryPlainlyAndForgetsIt)
{
    fake.InstallRegistry();
    fake.AddModuleFile(kPort);
    registry.Load(kPort, kPortRole, 0);
    fake.Events.clear();
    registry.Shutdown();
    EXPECT_THAT(fake.Events, ElementsAre("FreeLibrary MODREG.DLL"));
    EXPECT_EQ(registry.RegistryModule(), nullptr);

    // Used again, it loads the registry anew.
    registry.Load(kPort, kPortRole, 0);
    EXPECT_THAT(fake.EventsOf("LoadLibrary"), ElementsAre("LoadLibrary MODREG.DLL"));
}

TEST_F(ModuleRegistryTest, ShutdownWithoutRegistryDoesNothing)
{
    registry.Shutdown();
    fake.AddModuleFile(kPort);
    registry.Load(kPort, kPortRole, 0);  // a failed registry load leaves nothing to free
    fake.Events.clear();
    registry.Shutdown();
    EXPECT_THAT(fake.Events, IsEmpty());
}

}  // namespace
}  // namespace config
