// The configuration unit inside a library (configprobe.dll) under Wine, with the stand-in
// MODREG.DLL and CFGSTORE.DLL of the same folder and a parameter file of the test's own.  A
// copy of the library under another file name reads another key.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "abi/PString.h"
#include "hostenv/common/TextCase.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/modreg/ModregControl.h"

namespace {

using ::testing::HasSubstr;

using SelfFileNameFn = void(SP_STDCALL*)(std::uint8_t*);
using GetParamIntFn = Bool8(SP_STDCALL*)(std::int32_t, std::int32_t, std::int32_t*);
using GetParamTextFn = Bool8(SP_STDCALL*)(std::int32_t, std::int32_t, std::uint8_t*, std::int32_t);
using GetPortBindingFn = Bool8(SP_STDCALL*)(std::int32_t, std::uint8_t*, std::int32_t, std::uint32_t*);
using LoadManagedFn = HMODULE(SP_STDCALL*)(const char*, const std::uint8_t*);
using FreeManagedFn = Bool8(SP_STDCALL*)(HMODULE);

// Also the name under which the registry's registration count and refusals are looked up in these
// tests.
constexpr const char* kParameterLibrary = "CFGSTORE.DLL";
// Differs from every integer in the parameter file, so finding it in an output means that nothing
// was written.
constexpr std::int32_t kIntMarker = 0x5A5A5A5A;

using hostenv::win32::ResolveExport;

// Keeps the trailing backslash, so a file name can be appended directly: "C:\bin\t.exe" gives
// "C:\bin\". Without a backslash, npos + 1 wraps to 0 and the result is empty.
std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

using hostenv::LowerCase;

// One loaded copy of the probe library with its exports.
class Probe {
public:
    explicit Probe(const std::string& path) : module_(LoadLibraryA(path.c_str()))
    {
        if (module_ == nullptr)
            return;
        SelfFileName = ResolveExport<SelfFileNameFn>(module_, "ProbeSelfFileName");
        GetParamInt = ResolveExport<GetParamIntFn>(module_, "ProbeGetParamInt");
        GetParamText = ResolveExport<GetParamTextFn>(module_, "ProbeGetParamText");
        GetPortBinding = ResolveExport<GetPortBindingFn>(module_, "ProbeGetPortBinding");
        LoadManaged = ResolveExport<LoadManagedFn>(module_, "ProbeLoadManagedLibrary");
        FreeManaged = ResolveExport<FreeManagedFn>(module_, "ProbeFreeManagedLibrary");
    }
    ~Probe() { Unload(); }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool Complete() const
    {
        return module_ != nullptr && SelfFileName && GetParamInt && GetParamText && GetPortBinding && LoadManaged &&
               FreeManaged;
    }
    // FreeLibrary: the library's shut-down gives the parameter library back and frees the
    // registry.
    void Unload()
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
        // The export pointers keep their old values and must not be called from here on;
        // Complete() answers false because module_ is null.
        module_ = nullptr;
    }
    std::string Name() const
    {
        std::uint8_t text[kPStringBufferSize] = {};
        SelfFileName(text);
        return LoadPString(text);
    }
    // Returns the output whatever the library answered, so a value that was not found comes back
    // as kIntMarker. The answer itself goes to found when the caller passes one.
    std::int32_t Int(std::int32_t set, std::int32_t number, bool* found = nullptr) const
    {
        std::int32_t value = kIntMarker;
        const Bool8 result = GetParamInt(set, number, &value);
        if (found != nullptr)
            *found = result != 0;
        return value;
    }

    SelfFileNameFn SelfFileName = nullptr;
    GetParamIntFn GetParamInt = nullptr;
    GetParamTextFn GetParamText = nullptr;
    GetPortBindingFn GetPortBinding = nullptr;
    LoadManagedFn LoadManaged = nullptr;
    FreeManagedFn FreeManaged = nullptr;

private:
    HMODULE module_;
};

class ConfigProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        char exe[MAX_PATH];
        const DWORD n = GetModuleFileNameA(nullptr, exe, sizeof(exe));
        ASSERT_TRUE(n > 0 && n < sizeof(exe));
        bin_ = Folder(std::string(exe, n));
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof(temp), temp), 0u);
        const std::string stem = std::string(temp) + "config_probe_" + std::to_string(GetCurrentProcessId());
        parameters_ = stem + ".ini";
        copy_ = stem + "_renamed_probe.dll";
        ASSERT_TRUE(SetEnvironmentVariableA("CFGSTORE_FILE", parameters_.c_str()));
        WriteParameters("[configprobe.dll 0]\n"
                        "port = SERIAL.DLL 0x3F8\n"
                        "0 = 111\n"
                        "1 = \"probe text\"\n"
                        "[config_probe_" + std::to_string(GetCurrentProcessId()) + "_renamed_probe.dll 0]\n"
                        "port = OTHER.DLL 2\n"
                        "0 = 222\n");

        registry_ = LoadLibraryA("MODREG.DLL");
        ASSERT_NE(registry_, nullptr);
        Refuse = ResolveExport<modreg::control::RefuseFn>(registry_, modreg::control::kRefuse);
        ClearRefusals = ResolveExport<modreg::control::ClearRefusalsFn>(registry_, modreg::control::kClearRefusals);
        Count = ResolveExport<modreg::control::GetRegistrationCountFn>(registry_, modreg::control::kGetRegistrationCount);
        logLines_ = ResolveExport<modreg::control::GetLogLinesFn>(registry_, modreg::control::kGetLogLines);
        ASSERT_TRUE(Refuse && ClearRefusals && Count && logLines_);
        ClearRefusals();
        ASSERT_EQ(Count(kParameterLibrary), 0);
    }
    void TearDown() override
    {
        if (registry_ != nullptr) {
            ClearRefusals();
            FreeLibrary(registry_);
        }
        DeleteFileA(parameters_.c_str());
        DeleteFileA(copy_.c_str());
        SetEnvironmentVariableA("CFGSTORE_FILE", nullptr);
    }

    void WriteParameters(const std::string& text)
    {
        // CREATE_ALWAYS replaces a file left by an earlier run. The share mode 0 locks others out
        // until the handle is closed, so closing has to come before the first request.
        const HANDLE file = CreateFileA(parameters_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // CreateFileA reports failure with this value and not with null.
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        CloseHandle(file);
    }
    std::string Original() const { return bin_ + "configprobe.dll"; }
    const std::string& Copy() const { return copy_; }
    // Returns the newest lines as one text, each with its line end, which exact comparisons have
    // to include.
    std::string LastLog(std::int32_t lines = 1)
    {
        char buffer[2048];
        logLines_(lines, buffer, sizeof(buffer));
        return buffer;
    }

    modreg::control::RefuseFn Refuse = nullptr;
    modreg::control::ClearRefusalsFn ClearRefusals = nullptr;
    modreg::control::GetRegistrationCountFn Count = nullptr;

private:
    std::string bin_;
    std::string parameters_;
    std::string copy_;
    HMODULE registry_ = nullptr;
    modreg::control::GetLogLinesFn logLines_ = nullptr;
};

TEST_F(ConfigProbe, ReadsItsParametersThroughTheRegistryUnderItsOwnName)
{
    Probe probe(Original());
    ASSERT_TRUE(probe.Complete());
    EXPECT_EQ(LowerCase(probe.Name()), "configprobe.dll");

    bool found = false;
    EXPECT_EQ(probe.Int(0, 0, &found), 111);
    EXPECT_TRUE(found);
    std::uint8_t text[kPStringBufferSize] = {};
    EXPECT_EQ(probe.GetParamText(0, 1, text, 255), 1);
    EXPECT_EQ(LoadPString(text), "probe text");
    std::uint32_t port = 0;
    EXPECT_EQ(probe.GetPortBinding(0, text, 255, &port), 1);
    EXPECT_EQ(LoadPString(text), "SERIAL.DLL");
    EXPECT_EQ(port, 0x3F8u);
    // The parameter library came through the registry, once.
    EXPECT_EQ(Count(kParameterLibrary), 1);

    // Absent: false, the integer unchanged.
    EXPECT_EQ(probe.Int(0, 9, &found), kIntMarker);
    EXPECT_FALSE(found);
    // Set 5 has no section at all, whereas number 9 above was missing from an existing one; both
    // give the same answer.
    EXPECT_EQ(probe.Int(5, 0, &found), kIntMarker);
    EXPECT_FALSE(found);

    // Shut-down gives the parameter library back; the registry frees it.
    probe.Unload();
    EXPECT_EQ(Count(kParameterLibrary), 0);
    EXPECT_THAT(LastLog(), HasSubstr("(CFGSTORE.DLL): count 0, freeing"));
    // GetModuleHandleA takes no reference, so null proves that the library has really left the
    // process.
    EXPECT_EQ(GetModuleHandleA(kParameterLibrary), nullptr);
}

TEST_F(ConfigProbe, RenamedCopyReadsAnotherKey)
{
    ASSERT_TRUE(CopyFileA(Original().c_str(), Copy().c_str(), FALSE)) << GetLastError();
    // Two paths give two modules, each with its own global state, so each copy registers the
    // parameter library for itself.
    Probe original(Original());
    Probe renamed(Copy());
    ASSERT_TRUE(original.Complete());
    ASSERT_TRUE(renamed.Complete());
    EXPECT_EQ(LowerCase(renamed.Name()), LowerCase(Copy().substr(Copy().find_last_of('\\') + 1)));
    EXPECT_EQ(original.Int(0, 0), 111);
    EXPECT_EQ(renamed.Int(0, 0), 222);
    std::uint8_t name[kPStringBufferSize] = {};
    std::uint32_t port = 0;
    EXPECT_EQ(renamed.GetPortBinding(0, name, 255, &port), 1);
    EXPECT_EQ(LoadPString(name), "OTHER.DLL");
    EXPECT_EQ(port, 2u);

    // Each copy registered the parameter library; it stays until both gave it back.
    EXPECT_EQ(Count(kParameterLibrary), 2);
    renamed.Unload();
    EXPECT_EQ(Count(kParameterLibrary), 1);
    // The original's registration must keep the library usable after the renamed copy has left.
    EXPECT_EQ(original.Int(0, 0), 111);
    original.Unload();
    EXPECT_EQ(Count(kParameterLibrary), 0);
}

// A refused parameter library: false with untouched outputs, and the next request tries
// again.
TEST_F(ConfigProbe, RefusedParameterLibraryIsTriedAgain)
{
    Probe probe(Original());
    ASSERT_TRUE(probe.Complete());
    Refuse(kParameterLibrary);
    // Starts as true, so the false below must come from the call.
    bool found = true;
    EXPECT_EQ(probe.Int(0, 0, &found), kIntMarker);
    EXPECT_FALSE(found);
    EXPECT_EQ(GetModuleHandleA(kParameterLibrary), nullptr);
    EXPECT_EQ(LastLog(), "RegisterDLLs CFGSTORE.DLL: refused\n");

    ClearRefusals();
    // The probe was not reloaded, so the refusal cannot have been stored in it.
    EXPECT_EQ(probe.Int(0, 0, &found), 111);
    EXPECT_TRUE(found);
}

TEST_F(ConfigProbe, ManagedLoadingThroughTheRegistry)
{
    Probe probe(Original());
    ASSERT_TRUE(probe.Complete());
    const PString role("Port driver (for printer)");

    // No parameter was requested before, so the count of 1 below comes from this load alone.
    const HMODULE loaded = probe.LoadManaged(kParameterLibrary, role.Bytes);
    ASSERT_NE(loaded, nullptr);
    // The handle is the module's real one and not a token of the registry.
    EXPECT_EQ(loaded, GetModuleHandleA(kParameterLibrary));
    EXPECT_EQ(Count(kParameterLibrary), 1);
    EXPECT_THAT(LastLog(2), HasSubstr("RegisterDLLs CFGSTORE.DLL (Port driver (for printer)) kind 0 flags 65534"));
    EXPECT_EQ(probe.FreeManaged(loaded), 1);
    EXPECT_EQ(Count(kParameterLibrary), 0);

    // An empty name answers null without reaching the registry.
    const std::string before = LastLog();
    EXPECT_EQ(probe.LoadManaged("", role.Bytes), nullptr);
    // A call that reached the registry would have added a line and so changed the last one.
    EXPECT_EQ(LastLog(), before);

    // A refused library answers null although it exists, and is not loaded plainly.
    Refuse(kParameterLibrary);
    // The library loaded without trouble above, so null here is due to the refusal alone.
    EXPECT_EQ(probe.LoadManaged(kParameterLibrary, role.Bytes), nullptr);
    EXPECT_EQ(GetModuleHandleA(kParameterLibrary), nullptr);

    // A null handle goes on to UnRegisterDLL unchanged.
    EXPECT_EQ(probe.FreeManaged(nullptr), 0);
    // The logged line shows that the call got through to the registry; the 0 answer is the
    // registry's and not an early return in the probe.
    EXPECT_EQ(LastLog(), "UnRegisterDLL 0x00000000: unknown module\n");
}

}  // namespace
