// The module registry without any platform: registration records, refusals and the log.  The
// loader, the lock and the log's outlets come from a RegistryHost.  Libraries are loaded and
// freed outside the registry's lock, so a library's own start-up may use the registry.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "abi/Stdcall.h"
#include "hostenv/modreg/ModregControl.h"

namespace modreg {

class RegistryHost {
public:
    virtual ~RegistryHost() = default;
    // LoadLibraryA: the module, or null with the system's error code.
    virtual void* Load(const std::string& name, std::uint32_t& error) = 0;
    // FreeLibrary: true when released.
    virtual bool Free(void* module) = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // One log line (without line break) for the debugger and the log file.
    virtual void Emit(const std::string& line) = 0;
};

// Results of RegisterDLLs.
constexpr std::int32_t kRegistered = 1;
constexpr std::int32_t kNotLoaded = 0;  // bad arguments, or the load failed
constexpr std::int32_t kRefused = -1;

constexpr std::size_t kLogHistory = 256;

class Registry {
public:
    explicit Registry(RegistryHost& host) : host_(host) {}

    // Loads the library and registers it: a library already registered (the same module) gets
    // one more registration on its record, and its id; a library registered before under the
    // same name (any letter case) and freed since gets its old record and id back.
    // *registration receives the id.
    std::int32_t Register(const char* name, std::int32_t kind, std::int32_t flags, std::int32_t* registration,
                          const std::uint8_t* description);
    // The record of a registration id; null for an unknown id or a freed library.
    const DllInfoRecord* Info(std::int32_t registration);
    // Closes one registration; the last one frees the library.  0 for a null or unknown module.
    Bool8 Unregister(void* module);

    void Refuse(const char* name);
    void ClearRefusals();
    std::int32_t RegistrationCount(const char* name);
    // The last count log lines, oldest first.
    std::vector<std::string> LastLogLines(std::int32_t count);

private:
    struct Entry {
        DllInfoRecord Record{};
        std::int32_t Id = 0;
        std::string Name;  // in full
        std::string Key;   // Name in lower case, what names are matched against
    };
    class Held;

    Entry* ActiveByModule(void* module);
    Entry* FreedByName(const std::string& name);
    void Log(const std::string& line);  // with the lock held

    RegistryHost& host_;
    std::vector<std::unique_ptr<Entry>> entries_;  // by id - 1; never removed, a freed one reused for its name
    std::set<std::string> refused_;                // lower case
    std::deque<std::string> log_;
};

// "0x10000000"
std::string HandleText(const void* module);

}  // namespace modreg
