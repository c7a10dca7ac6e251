// Registration records, refusals and the log of the module registry.
#include "hostenv/modreg/core/Registry.h"

#include <algorithm>
#include <cstdio>

#include "abi/PString.h"
#include "hostenv/common/TextCase.h"

namespace modreg {
namespace {

using hostenv::LowerCase;

bool Given(const char* name) { return name != nullptr && name[0] != '\0'; }

}  // namespace

std::string HandleText(const void* module)
{
    char text[32];
    // Padded to at least eight digits, so null reads 0x00000000; a wider 64-bit address simply
    // takes more digits and still fits in text.
    std::snprintf(text, sizeof(text), "0x%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)));
    return text;
}

// Holds the host's lock for one scope, so early returns and exceptions release it too.
class Registry::Held {
public:
    explicit Held(RegistryHost& host) : host_(host) { host_.Lock(); }
    ~Held() { host_.Unlock(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    RegistryHost& host_;
};

// Emits while the lock is held, which keeps the host's lines in the same order as log_.
void Registry::Log(const std::string& line)
{
    log_.push_back(line);
    if (log_.size() > kLogHistory)
        log_.pop_front();
    host_.Emit(line);
}

// A freed record keeps its old Module value, and the system may give that address to another
// library later; the Count test stops such a stale match.
Registry::Entry* Registry::ActiveByModule(void* module)
{
    for (const std::unique_ptr<Entry>& e : entries_)
        if (e->Record.Count > 0 && e->Record.Module == module)
            return e.get();
    return nullptr;
}

// Matches by name because a library loaded again may sit at another address.
Registry::Entry* Registry::FreedByName(const std::string& name)
{
    const std::string key = LowerCase(name);
    for (const std::unique_ptr<Entry>& e : entries_)
        if (e->Record.Count == 0 && e->Key == key)
            return e.get();
    return nullptr;
}

std::int32_t Registry::Register(const char* name, std::int32_t kind, std::int32_t flags,
                                std::int32_t* registration, const std::uint8_t* description)
{
    const std::string what = "RegisterDLLs " + std::string(Given(name) ? name : "(no name)");
    if (!Given(name) || registration == nullptr) {
        Held held(host_);
        Log(what + ": " + (Given(name) ? "no registration address" : "no library name") + ", nothing loaded");
        return kNotLoaded;
    }
    {
        Held held(host_);
        // Checked before the load, so a refused name takes no reference and leaves *registration
        // untouched.
        if (refused_.count(LowerCase(name)) != 0) {
            Log(what + ": refused");
            return kRefused;
        }
    }
    std::uint32_t error = 0;
    // The load comes before the lookup because records are matched by module: two spellings of a
    // name can lead to one library, which only the handle shows.
    void* const module = host_.Load(name, error);
    const std::string role = description != nullptr ? LoadPString(description) : std::string();
    bool extraReference = false;
    {
        Held held(host_);
        if (module == nullptr) {
            Log(what + ": LoadLibraryA failed, error " + std::to_string(error));
            return kNotLoaded;
        }
        Entry* entry = ActiveByModule(module);
        if (entry != nullptr) {
            // The registry keeps one reference per library; the one just taken goes back.
            extraReference = true;
        } else if ((entry = FreedByName(name)) != nullptr) {
            // The library was registered before and freed since: its record (and id) serves it
            // again, so a host that opens and closes a printer again and again does not make
            // the registry grow.
            entry->Record.Module = module;
            // Only the module and the description are renewed; Name, Key and Id stay those of the
            // first registration.
            StorePString(entry->Record.Description, role);
        } else {
            auto fresh = std::make_unique<Entry>();
            // Taken before the push, so the first record gets id 1 at index 0, as Info expects.
            fresh->Id = static_cast<std::int32_t>(entries_.size() + 1);
            fresh->Name = name;
            fresh->Key = LowerCase(name);
            fresh->Record.Module = module;
            StorePString(fresh->Record.Name, name);
            StorePString(fresh->Record.Description, role);
            entry = fresh.get();
            entries_.push_back(std::move(fresh));
        }
        ++entry->Record.Count;
        *registration = entry->Id;
        Log(what + " (" + role + ") kind " + std::to_string(kind) + " flags " + std::to_string(flags) +
            ": registration " + std::to_string(entry->Id) + ", module " + HandleText(module) + ", count " +
            std::to_string(entry->Record.Count));
    }
    // For a second registration the system count went from 1 to 2 and returns to 1 here, while
    // Record.Count stays 2.
    if (extraReference)
        host_.Free(module);
    return kRegistered;
}

const DllInfoRecord* Registry::Info(std::int32_t registration)
{
    Held held(host_);
    const std::string what = "GetDLLInfo " + std::to_string(registration);
    // Id 0 must stop here, since subtracting 1 would wrap to a huge index.
    if (registration < 1 || static_cast<std::size_t>(registration) > entries_.size()) {
        Log(what + ": unknown registration");
        return nullptr;
    }
    const Entry& entry = *entries_[static_cast<std::size_t>(registration) - 1];
    if (entry.Record.Count == 0) {
        Log(what + ": " + entry.Name + " is no longer registered");
        return nullptr;
    }
    Log(what + ": " + entry.Name + ", module " + HandleText(entry.Record.Module));
    // The caller gets the live record, not a copy, so its Count changes with later calls.
    return &entry.Record;
}

Bool8 Registry::Unregister(void* module)
{
    const std::string what = "UnRegisterDLL " + HandleText(module);
    {
        Held held(host_);
        Entry* entry = module != nullptr ? ActiveByModule(module) : nullptr;
        if (entry == nullptr) {
            Log(what + ": unknown module");
            return 0;
        }
        // Reaches 0 before the library is freed; a Register running in between has its own
        // reference from Load and can take the record over.
        --entry->Record.Count;
        if (entry->Record.Count > 0) {
            Log(what + " (" + entry->Name + "): count " + std::to_string(entry->Record.Count));
            return 1;
        }
        Log(what + " (" + entry->Name + "): count 0, freeing");
    }
    if (host_.Free(module))
        return 1;
    Held held(host_);
    Log(what + ": FreeLibrary failed");
    return 0;
}

void Registry::Refuse(const char* name)
{
    if (!Given(name))
        return;
    Held held(host_);
    refused_.insert(LowerCase(name));
    Log(std::string("refusing ") + name);
}

void Registry::ClearRefusals()
{
    Held held(host_);
    refused_.clear();
    Log("refusing nothing");
}

std::int32_t Registry::RegistrationCount(const char* name)
{
    if (!Given(name))
        return 0;
    Held held(host_);
    const std::string wanted = LowerCase(name);
    std::int32_t count = 0;
    // Sums, because different modules can be registered under the same name.
    for (const std::unique_ptr<Entry>& e : entries_)
        if (e->Record.Count > 0 && e->Key == wanted)
            count += e->Record.Count;
    return count;
}

std::vector<std::string> Registry::LastLogLines(std::int32_t count)
{
    Held held(host_);
    // The sign is tested before the cast; -5 would otherwise become huge and return the entire
    // log.
    const std::size_t n = count <= 0 ? 0 : std::min(static_cast<std::size_t>(count), log_.size());
    return std::vector<std::string>(log_.end() - static_cast<std::ptrdiff_t>(n), log_.end());
}

}  // namespace modreg
