// A scripted platform loader for the configuration unit's native tests.  It knows a set of
// module files that can be loaded, answers the driver's own file name as the test sets it, and
// holds a scripted module registry (MODREG.DLL) and parameter library (CFGSTORE.DLL) whose
// entries record every call.  Every loader and library call is written to Events in order.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "config/HostLibraries.h"
#include "config/Loader.h"

namespace config::testing {

struct RegisterCall {
    std::string Name;
    std::int32_t Kind = 0;
    std::int32_t Flags = 0;
    std::int32_t Reserved1 = 0;
    bool RegistrationGiven = false;
    std::int32_t Reserved2 = 0;
    std::string Description;
};

struct ParamCall {
    std::string Key;
    std::int32_t Set = 0;
    std::int32_t Number = 0;
    bool IntGiven = false;
    bool TextGiven = false;
    std::int32_t TextMax = 0;
};

class FakeLoader {
public:
    // Installs itself as the loader for the object's lifetime (a fake made inside the lifetime
    // of another stands in for it until destroyed).  Nothing is loadable at first.
    FakeLoader();
    ~FakeLoader();
    FakeLoader(const FakeLoader&) = delete;
    FakeLoader& operator=(const FakeLoader&) = delete;

    // A module file that LoadLibraryA finds from now on.
    void AddModuleFile(const std::string& name);
    void RemoveModuleFile(const std::string& name);
    // MODREG.DLL loadable, with the entries named (all three by default).
    void InstallRegistry(const std::set<std::string>& entries = {modreg::kRegisterDLLsName, modreg::kGetDLLInfoName,
                                                                  modreg::kUnRegisterDLLName});
    // CFGSTORE.DLL loadable, with or without GetParamValue.
    void InstallParameterLibrary(bool withEntry = true);

    // The handle of a module file (whether loaded or not), stable for the fake's lifetime.
    ModuleHandle Handle(const std::string& name);
    // The name of a handle, "null" for null, "own" for the driver's own instance.
    std::string NameOf(ModuleHandle module) const;

    // Events of one kind ("LoadLibrary", "FreeLibrary", "GetProcAddress", "RegisterDLLs",
    // "UnRegisterDLL", ...): the events that start with that word.
    std::vector<std::string> EventsOf(const std::string& kind) const;

    // What the platform answers.
    std::string OwnFileName = "C:\\Pos\\Drivers\\sp298.dll";
    std::string ExecutableFileName = "C:\\Pos\\host.exe";
    // GetProcAddress with a null module answers the registry's entries.
    bool NullModuleHasRegistry = false;
    // The host opted in to the system's standard search.
    bool StandardSearch = false;

    // The registry's script.
    std::set<std::string> Refused;  // RegisterDLLs answers RefusalResult for these names
    std::int32_t RefusalResult = 0;
    bool NullRecords = false;  // GetDLLInfo answers null
    // The system error GetDLLInfo leaves when it answers null; UnRegisterDLL leaves 0, as a
    // library freed without a fault does.
    std::uint32_t NullRecordError = 0;
    Bool8 UnregisterResult = 1;

    // The parameter library's script: its result and what it writes.
    Bool8 ParamResult = 1;
    bool WritesInt = true;
    std::int32_t IntValue = 0;
    bool WritesText = true;
    std::string TextValue;

    std::vector<std::string> Events;
    std::vector<RegisterCall> RegisterCalls;
    std::vector<ParamCall> ParamCalls;

private:
    struct Module {
        std::unique_ptr<char> Identity;  // its address is the handle
        bool Loadable = false;
        std::set<std::string> Entries;
    };
    friend struct FakeLoaderAccess;

    Module& ModuleNamed(const std::string& name);
    const Module* ModuleOf(ModuleHandle handle, std::string* name) const;

    std::map<std::string, Module> modules_;
    std::map<std::int32_t, modreg::DllInfoHead> records_;
    std::set<std::string> registered_;  // names the registry has loaded
    std::int32_t nextRegistration_ = 7;
    char own_ = 0;
    FakeLoader* previous_ = nullptr;
};

// Pre-filled output markers: an output that still holds them was not written.
constexpr std::int32_t kIntMarker = 0x5A5A5A5A;
constexpr std::uint8_t kTextMarker = 0xEE;

}  // namespace config::testing
