// The registry's host on Windows: LoadLibraryA and FreeLibrary, a critical section, and the
// log to the debugger (OutputDebugStringA) and to the file named by MODREG_LOG.  Windows code
// only.
#pragma once

#include "hostenv/common/LostLines.h"
#include "hostenv/modreg/core/Registry.h"
#include "hostenv/modreg/dll/Win32.h"

namespace modreg::dll {

// Environment variable naming the log file; not set or empty: no file.
constexpr const char* kLogFileVariable = "MODREG_LOG";

class Win32Host : public RegistryHost {
public:
    void* Load(const std::string& name, std::uint32_t& error) override;
    bool Free(void* module) override;
    void Lock() override { lock_.Enter(); }
    void Unlock() override { lock_.Leave(); }
    void Emit(const std::string& line) override;

private:
    CriticalSection lock_;
    hostenv::LostLines lost_;  // lines the log file did not take; under lock_
};

// The registry of this process.
Registry& TheRegistry();

}  // namespace modreg::dll
