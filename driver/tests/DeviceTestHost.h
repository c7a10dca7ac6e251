// A scripted host environment for the device link's native tests.
//
// It installs, for its lifetime:
// - the error library inside the process (the same behaviour as faultlib32.dll: rules, the
//   thread's last error, bracket depths, report history), reset to log every code;
// - a platform loader without a module registry (libraries load plainly) that knows a
//   parameter library CFGSTORE.DLL, whose port bindings and parameters the test sets, and
//   port-driver modules of the test's naming, each exporting the port-driver functions the
//   test lists; loads of any other name fail with system error 126;
// - one scripted port driver behind all port-driver modules, like an in-memory connection: it
//   keeps every call it receives, in order, as a line of text, and answers as the test sets.
//
// The driver's own file name is "sp298.dll", the key of every parameter.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/HostLibraries.h"
#include "driver/PortDriver.h"

namespace device_test {

// Every function of the port-driver interface, the open functions included.
const std::set<std::string>& AllPortFunctions();
// AllPortFunctions without the names given.
std::set<std::string> AllPortFunctionsBut(const std::set<std::string>& left);

// What the scripted port driver answers.
struct PortScript {
    std::int32_t OpenAnswer = 0;
    Bool8 Ready = 1;
    std::int32_t Pending = 0;
    Bool8 Stopped = 0;
    Bool8 HandleStringAnswer = 0;
    std::vector<std::uint8_t> HandleStringBytes;  // written from the buffer's start, unchecked
    bool FailWrites = false;                      // Print and PrintEscapeSeq report 3658
};

class DeviceTestHost {
public:
    DeviceTestHost();
    ~DeviceTestHost();
    DeviceTestHost(const DeviceTestHost&) = delete;
    DeviceTestHost& operator=(const DeviceTestHost&) = delete;

    // A port-driver module that loads under name and exports the functions named.
    void AddPortDriver(const std::string& name, const std::set<std::string>& functions);
    // A file that exists but is no library: its load fails with system error 193.
    void AddInvalidLibrary(const std::string& name);
    // The port binding of a set: the library name and the port word.
    void Bind(std::int32_t set, const std::string& library, std::uint32_t portWord);
    void Unbind(std::int32_t set);
    // A text parameter of a set.
    void SetText(std::int32_t set, std::int32_t number, const std::string& text);
    // Removes every parameter of a set but its port binding.
    void ClearTexts(std::int32_t set);

    // The calls the port driver received, in order ("Print 0 41 42", "Close -3", ...).
    std::vector<std::string> PortCalls;
    // Loader events ("LoadLibrary X", "FreeLibrary X", "FreeLibrary null"), the registry's
    // load attempts left out.
    std::vector<std::string> LoaderEvents;
    PortScript Port;

    // The input callback and user data the port driver was given last.
    portdriver::InputCallbackFn Callback = nullptr;
    void* CallbackData = nullptr;

    // Reports of the error library since the test began, oldest first: "code text".
    std::vector<std::string> Reports() const;
    // The handle of a module name (whether loaded or not).
    config::ModuleHandle HandleOf(const std::string& name);

    static DeviceTestHost* Current;

    struct Parameter {
        std::string Text;
        std::int32_t Value = 0;
    };

private:
    friend struct HostAccess;
    struct Module {
        std::unique_ptr<char> Identity;  // its address is the handle
        std::set<std::string> Functions;
        std::uint32_t LoadError = 0;     // not 0: the load fails with this system error
    };
    Module& ModuleNamed(const std::string& name);
    const Module* ModuleOf(config::ModuleHandle handle, std::string* name) const;

    std::map<std::string, Module> modules_;
    std::map<std::pair<std::int32_t, std::int32_t>, Parameter> parameters_;
    char own_ = 0;
};

// The parameter number of the port binding.
constexpr std::int32_t kBinding = -1;

}  // namespace device_test
