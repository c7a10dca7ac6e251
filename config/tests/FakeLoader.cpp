// The scripted loader, registry and parameter library of the configuration tests.
#include "config/tests/FakeLoader.h"

#include <cstring>

#include "abi/PString.h"
#include "platform/Platform.h"

namespace config::testing {
namespace {
// Plays the platform loader, the module registry and the parameter library for tests, which set
// the answers beforehand and read the recorded calls afterwards. Constructing a fake makes gFake
// point to it and installs a table of static functions, which reach the script and the event log
// through that pointer. FindEntry hands out the library functions as entry addresses, RegisterDLLs
// stores the records that GetDLLInfo returns, and ModuleByName finds the names registered. A fake
// must be alive whenever one of these functions runs.
FakeLoader* gFake = nullptr;

std::string Text(const char* text) { return text != nullptr ? std::string(text) : std::string("(null)"); }
}  // namespace

// The loader and library functions reach the installed fake through here.
struct FakeLoaderAccess {
    // Looked up at call time, so an entry address obtained under one fake acts on whichever fake
    // is installed when it is called.
    static FakeLoader& Fake() { return *gFake; }

    static ModuleHandle LoadModule(const char* name, bool* byStandardSearch)
    {
        FakeLoader& f = Fake();
        *byStandardSearch = f.StandardSearch;
        // Names match exactly, including case. A name can be known yet not loadable, for instance
        // when a test has only asked for its handle.
        const auto found = f.modules_.find(Text(name));
        const bool ok = found != f.modules_.end() && found->second.Loadable;
        f.Events.push_back("LoadLibrary " + Text(name) + (ok ? "" : " failed"));
        return ok ? found->second.Identity.get() : nullptr;
    }

    static ProcAddress FindEntry(ModuleHandle module, const char* name)
    {
        FakeLoader& f = Fake();
        f.Events.push_back("GetProcAddress " + f.NameOf(module) + " " + Text(name));
        const std::string entry = Text(name);
        bool present = false;
        if (module == nullptr) {
            present = f.NullModuleHasRegistry && (entry == modreg::kRegisterDLLsName ||
                                                  entry == modreg::kGetDLLInfoName ||
                                                  entry == modreg::kUnRegisterDLLName);
        } else if (const FakeLoader::Module* m = f.ModuleOf(module, nullptr)) {
            present = m->Entries.count(entry) != 0;
        }
        if (!present)
            return nullptr;
        if (entry == modreg::kRegisterDLLsName)
            return reinterpret_cast<ProcAddress>(&RegisterDLLs);
        if (entry == modreg::kGetDLLInfoName)
            return reinterpret_cast<ProcAddress>(&GetDLLInfo);
        if (entry == modreg::kUnRegisterDLLName)
            return reinterpret_cast<ProcAddress>(&UnRegisterDLL);
        if (entry == cfgstore::kGetParamValueName)
            return reinterpret_cast<ProcAddress>(&GetParamValue);
        return nullptr;
    }

    static bool ReleaseModule(ModuleHandle module)
    {
        FakeLoader& f = Fake();
        // Known means that the name has an entry, not that it was loaded. Loads are not counted,
        // so releasing the same handle twice succeeds twice.
        const bool known = f.ModuleOf(module, nullptr) != nullptr;
        f.Events.push_back("FreeLibrary " + f.NameOf(module) + (known ? "" : " failed"));
        return known;
    }

    static std::uint32_t ModuleFileName(ModuleHandle module, char* buffer, std::uint32_t size)
    {
        FakeLoader& f = Fake();
        f.Events.push_back("GetModuleFileName " + f.NameOf(module));
        // Only the host executable (null) and the driver's own instance have file names; other
        // handles give 0 and leave the buffer untouched. Testing size first also keeps size - 1
        // below from wrapping round.
        if (size == 0 || (module != nullptr && module != &f.own_))
            return 0;
        const std::string& name = module == nullptr ? f.ExecutableFileName : f.OwnFileName;
        // One byte is kept for the terminator. With size 10 the default own name is cut to the 9
        // characters "C:\Pos\Dr" and 9 is returned; with size 256 all 24 fit.
        const std::size_t n = name.size() < size - 1 ? name.size() : size - 1;
        std::memcpy(buffer, name.data(), n);
        buffer[n] = '\0';
        return static_cast<std::uint32_t>(n);
    }

    static ModuleHandle ModuleByName(const char* name)
    {
        FakeLoader& f = Fake();
        f.Events.push_back("GetModuleHandle " + Text(name));
        // The executable is asked for by its full name, but its handle is the one kept under
        // "host.exe", even if a test changes ExecutableFileName.
        if (Text(name) == f.ExecutableFileName)
            return f.Handle("host.exe");
        // A library the registry has loaded is in the process under its name.
        return f.registered_.count(Text(name)) != 0 ? f.Handle(Text(name)) : nullptr;
    }

    static ModuleHandle OwnInstance() { return &Fake().own_; }

    static std::int32_t SP_STDCALL RegisterDLLs(const char* name, std::int32_t kind, std::int32_t flags,
                                                std::int32_t reserved1, std::int32_t* registration,
                                                std::int32_t reserved2, const std::uint8_t* description)
    {
        FakeLoader& f = Fake();
        RegisterCall call;
        call.Name = Text(name);
        call.Kind = kind;
        call.Flags = flags;
        call.Reserved1 = reserved1;
        call.RegistrationGiven = registration != nullptr;
        call.Reserved2 = reserved2;
        call.Description = description != nullptr ? LoadPString(description) : std::string("(null)");
        f.RegisterCalls.push_back(call);
        f.Events.push_back("RegisterDLLs " + call.Name);
        // The call is already recorded here, so tests see refused registrations too. Refusal comes
        // before the file lookup and applies even to a loadable module.
        if (f.Refused.count(call.Name) != 0)
            return f.RefusalResult;
        const auto found = f.modules_.find(call.Name);
        if (found == f.modules_.end() || !found->second.Loadable)
            return 0;
        // Numbers start at 7 and are not reused, so registering one library twice gives records 7
        // and 8 with the same module.
        const std::int32_t id = f.nextRegistration_++;
        f.records_[id].Module = found->second.Identity.get();
        f.registered_.insert(call.Name);
        *registration = id;
        return 1;
    }

    static const modreg::DllInfoHead* SP_STDCALL GetDLLInfo(std::int32_t registration)
    {
        FakeLoader& f = Fake();
        f.Events.push_back("GetDLLInfo " + std::to_string(registration));
        const auto found = f.records_.find(registration);
        if (f.NullRecords || found == f.records_.end()) {
            platform::SetLastSystemError(f.NullRecordError);
            return nullptr;
        }
        return &found->second;
    }

    static Bool8 SP_STDCALL UnRegisterDLL(ModuleHandle module)
    {
        FakeLoader& f = Fake();
        f.Events.push_back("UnRegisterDLL " + f.NameOf(module));
        // Overwrites the error left by GetDLLInfo. With NullRecordError 126 the sequence is 126,
        // then 0 here, then 126 again once UnregisterByName restores it. The records and
        // registered names stay as they are.
        platform::SetLastSystemError(0);
        return f.UnregisterResult;
    }

    static Bool8 SP_STDCALL GetParamValue(const std::uint8_t* key, std::int32_t set, std::int32_t number,
                                          std::int32_t* intValue, std::uint8_t* text, std::int32_t textMax)
    {
        FakeLoader& f = Fake();
        ParamCall call;
        call.Key = key != nullptr ? LoadPString(key) : std::string("(null)");
        call.Set = set;
        call.Number = number;
        call.IntGiven = intValue != nullptr;
        call.TextGiven = text != nullptr;
        call.TextMax = textMax;
        f.ParamCalls.push_back(call);
        f.Events.push_back("GetParamValue " + call.Key + " " + std::to_string(set) + " " + std::to_string(number));
        // Outputs are written whatever ParamResult says, so a test can pair a false result with
        // changed outputs.
        if (f.WritesInt && intValue != nullptr)
            *intValue = f.IntValue;
        // A negative maximum becomes 0, since converting -1 to size_t would give a huge limit.
        if (f.WritesText && text != nullptr)
            StorePString(text, f.TextValue, textMax < 0 ? 0 : static_cast<std::size_t>(textMax));
        return f.ParamResult;
    }
};

FakeLoader::FakeLoader()
{
    // Static because SetLoader receives its address and the table must outlive this constructor.
    // It holds no state of a single fake, so all fakes share it.
    static const LoaderApi api = {
        FakeLoaderAccess::LoadModule,   FakeLoaderAccess::FindEntry,
        FakeLoaderAccess::ReleaseModule,
        FakeLoaderAccess::ModuleFileName, FakeLoaderAccess::ModuleByName, FakeLoaderAccess::OwnInstance,
    };
    // Fakes form a stack: with A outside and B inside, B remembers A and hands the role back when
    // destroyed. They must therefore be destroyed in reverse order of creation.
    previous_ = gFake;
    gFake = this;
    SetLoader(&api);
}

FakeLoader::~FakeLoader()
{
    gFake = previous_;
    // An inner fake leaves the table installed, because the outer one still needs it.
    if (gFake == nullptr)
        SetLoader(nullptr);
}

FakeLoader::Module& FakeLoader::ModuleNamed(const std::string& name)
{
    // Creates the entry on first mention, not loadable and without entry names.
    Module& m = modules_[name];
    // The byte is allocated once per name, so adding, removing or reinstalling a module keeps its
    // handle.
    if (!m.Identity)
        m.Identity = std::make_unique<char>('\0');
    return m;
}

const FakeLoader::Module* FakeLoader::ModuleOf(ModuleHandle handle, std::string* name) const
{
    // Every entry gets its byte in ModuleNamed, so a null handle matches none of them.
    for (const auto& [moduleName, m] : modules_) {
        if (m.Identity.get() == handle) {
            if (name != nullptr)
                *name = moduleName;
            return &m;
        }
    }
    return nullptr;
}

void FakeLoader::AddModuleFile(const std::string& name) { ModuleNamed(name).Loadable = true; }

// The entry stays, so handles already given out can still be named and released.
void FakeLoader::RemoveModuleFile(const std::string& name) { ModuleNamed(name).Loadable = false; }

void FakeLoader::InstallRegistry(const std::set<std::string>& entries)
{
    Module& m = ModuleNamed(modreg::kLibraryName);
    m.Loadable = true;
    m.Entries = entries;
}

void FakeLoader::InstallParameterLibrary(bool withEntry)
{
    Module& m = ModuleNamed(cfgstore::kLibraryName);
    m.Loadable = true;
    m.Entries.clear();
    if (withEntry)
        m.Entries.insert(cfgstore::kGetParamValueName);
}

ModuleHandle FakeLoader::Handle(const std::string& name) { return ModuleNamed(name).Identity.get(); }

std::string FakeLoader::NameOf(ModuleHandle module) const
{
    if (module == nullptr)
        return "null";
    // The own instance is not in modules_ and would come out as "unknown" without this test.
    if (module == &own_)
        return "own";
    std::string name;
    return ModuleOf(module, &name) != nullptr ? name : "unknown";
}

std::vector<std::string> FakeLoader::EventsOf(const std::string& kind) const
{
    std::vector<std::string> found;
    // The space is part of the comparison, so the kind must be the whole first word: "GetModule"
    // does not pick up "GetModuleHandle SERIAL.DLL".
    for (const std::string& e : Events)
        if (e.compare(0, kind.size() + 1, kind + " ") == 0)
            found.push_back(e);
    return found;
}

}  // namespace config::testing
