// The scripted host environment of the device tests.
#include "driver/tests/DeviceTestHost.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "abi/PString.h"
#include "config/ConfigUnit.h"
#include "config/Loader.h"
#include "diagnostics/ErrorLibrary.h"
#include "hostenv/faultlib32/InProcess.h"
#include "platform/Platform.h"
#include "tests/support/HexText.h"

namespace device_test {

// Plays the loader, the parameter library and the port driver that the driver under test reaches
// through plain function pointers. Those functions carry no object, so they find their state
// through Current, which the constructor sets and the destructor clears; one host may therefore
// live at a time. HostAccess::Load answers the address of a module's Identity, and
// HostAccess::Find turns that address back into the module and hands out GetParamValue or an entry
// of PortFunctionTable. The port functions then log a line in PortCalls and answer from Port.
DeviceTestHost* DeviceTestHost::Current = nullptr;

namespace {

constexpr std::uint32_t kModuleNotFound = 126;
constexpr const char* kParameterLibrary = "CFGSTORE.DLL";
constexpr const char* kOwnFileName = "C:\\Pos\\Drivers\\sp298.dll";
constexpr const char* kDriverKey = "sp298.dll";

// Current is dereferenced unchecked, so the scripted functions may run only while a DeviceTestHost
// exists.
DeviceTestHost& Host() { return *DeviceTestHost::Current; }

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a signed char above 127 would give.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void Call(const std::string& line) { Host().PortCalls.push_back(line); }
std::string H(std::int32_t handle) { return " " + std::to_string(handle); }

// Sends the failure through the installed error library, so that it shows in
// DeviceTestHost::Reports; Print and PrintEscapeSeq return nothing that could carry it.
void ReportWriteFailure()
{
    ErrorRec record{};
    record.RecSize = kErrorRecSize;
    record.ErrorCode = portdriver::kWriteFailedCode;
    StorePString(record.ErrorText, "scripted port: write failed");
    Bool8 raise = 0;
    diagnostics::ErrLib().ProcessErrorRec(&record, &raise, 0);
}

// The scripted port driver.
std::int32_t SP_STDCALL Open(const char* name, std::uint32_t portInfo, std::uint32_t speed)
{
    // The format gives ten characters and the terminator, which fit in 16 bytes; port word 0x1F is
    // logged as 0x0000001F.
    char word[16];
    std::snprintf(word, sizeof word, "0x%08X", portInfo);
    Call(std::string(name) + " " + word + " " + std::to_string(speed));
    return Host().Port.OpenAnswer;
}
std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t speed) { return Open("InitPrinter", portInfo, speed); }
std::int32_t SP_STDCALL InitTwoWay(std::uint32_t portInfo, std::uint32_t speed) { return Open("InitTwoWay", portInfo, speed); }
Bool8 SP_STDCALL ReadyForOutput(std::int32_t h)
{
    Call("ReadyForOutput" + H(h));
    return Host().Port.Ready;
}
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t h)
{
    Call("OutputBufferCount" + H(h));
    return Host().Port.Pending;
}
Bool8 SP_STDCALL OutputTimeoutHappened(std::int32_t h)
{
    Call("OutputTimeoutHappened" + H(h));
    return Host().Port.Stopped;
}
void SP_STDCALL OutputBufferClear(std::int32_t h)
{
    Call("OutputBufferClear" + H(h));
    // Later OutputBufferCount calls answer 0 until the test sets Pending again.
    Host().Port.Pending = 0;
}
void Write(const char* name, std::int32_t h, const std::uint8_t* data, std::int32_t length)
{
    // "Print 1 1B 21 01": each byte after a space, nothing after the handle for no bytes.
    Call(name + H(h) + (length > 0 ? " " + testing_support::HexText(data, static_cast<std::size_t>(length)) : ""));
    // The call is logged before the failure is reported, so a failed write still has its line in
    // PortCalls.
    if (Host().Port.FailWrites)
        ReportWriteFailure();
}
void SP_STDCALL Print(std::int32_t h, const std::uint8_t* data, std::int32_t length) { Write("Print", h, data, length); }
void SP_STDCALL PrintEscapeSeq(std::int32_t h, const std::uint8_t* data, std::int32_t length)
{
    Write("PrintEscapeSeq", h, data, length);
}
void SP_STDCALL Close(std::int32_t h) { Call("Close" + H(h)); }
Bool8 SP_STDCALL GetHandleString(std::int32_t h, std::uint8_t* buffer, std::int32_t maximum)
{
    Call("GetHandleString" + H(h) + " " + std::to_string(maximum));
    // The bytes are copied whole and maximum is only logged, so a test must keep HandleStringBytes
    // within the caller's buffer.
    const std::vector<std::uint8_t>& bytes = Host().Port.HandleStringBytes;
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return Host().Port.HandleStringAnswer;
}
void SP_STDCALL SetCheckDSR(std::int32_t h, Bool8 on) { Call("SetCheckDSR" + H(h) + " " + std::to_string(on)); }
void SP_STDCALL SetCheckCTS(std::int32_t h, Bool8 on) { Call("SetCheckCTS" + H(h) + " " + std::to_string(on)); }
void SP_STDCALL SetInputCallBack(std::int32_t h, portdriver::InputCallbackFn code, void* userData)
{
    Call("SetInputCallBack" + H(h));
    Host().Callback = code;
    Host().CallbackData = userData;
}
// Shared by StartInputTimeout, SetDTR and SetRTS; a call leaves a line that a comparison of the
// whole PortCalls list will show.
void SP_STDCALL TwoWords(std::int32_t, std::int32_t) { Call("unexpected two-word call"); }
void SP_STDCALL OutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    Call("OutputBlock");
}
Bool8 SP_STDCALL NotCalledQuery(std::int32_t) { Call("unexpected query"); return 0; }
void SP_STDCALL OutputRestart(std::int32_t h) { Call("OutputRestart" + H(h)); }
void NeverCalled() { Call("ChangeComProps or GetHandleInfo called"); }

template <class Fn>
config::ProcAddress Address(Fn fn)
{
    // The type is lost here, so whoever receives the address must cast it back to the function's
    // true signature and calling convention before calling it.
    return reinterpret_cast<config::ProcAddress>(fn);
}

// One table serves all port-driver modules: a module's Functions set decides which of these names
// it exports, while the function behind a name is the same for each module.
const std::map<std::string, config::ProcAddress>& PortFunctionTable()
{
    static const std::map<std::string, config::ProcAddress> table = {
        {"InitPrinter", Address(InitPrinter)},
        {"InitTwoWay", Address(InitTwoWay)},
        {"ReadyForOutput", Address(ReadyForOutput)},
        {"OutputBufferCount", Address(OutputBufferCount)},
        {"OutputTimeoutHappened", Address(OutputTimeoutHappened)},
        {"OutputBufferClear", Address(OutputBufferClear)},
        {"Print", Address(Print)},
        {"PrintEscapeSeq", Address(PrintEscapeSeq)},
        {"Close", Address(Close)},
        {"GetHandleString", Address(GetHandleString)},
        {"SetCheckDSR", Address(SetCheckDSR)},
        {"SetCheckCTS", Address(SetCheckCTS)},
        {"SetInputCallBack", Address(SetInputCallBack)},
        {"StartInputTimeout", Address(TwoWords)},
        {"OutputBlock", Address(OutputBlock)},
        {"InputTimeoutHappened", Address(NotCalledQuery)},
        {"OutputRestart", Address(OutputRestart)},
        {"NoIRQInputOneByte", Address(NotCalledQuery)},
        {"ChangeComProps", Address(NeverCalled)},
        {"GetHandleInfo", Address(NeverCalled)},
        {"SetDTR", Address(TwoWords)},
        {"SetRTS", Address(TwoWords)},
    };
    return table;
}

// The parameter library.
Bool8 SP_STDCALL GetParamValue(const std::uint8_t* key, std::int32_t set, std::int32_t number, std::int32_t* value,
                               std::uint8_t* text, std::int32_t textMax);

}  // namespace

// Being a friend of DeviceTestHost, these static functions can fill a table of plain pointers and
// still reach the private modules_, parameters_ and own_.
struct HostAccess {
    static config::ModuleHandle Load(const char* name, bool* byStandardSearch)
    {
        DeviceTestHost& host = Host();
        *byStandardSearch = false;
        // The module registry is absent; the configuration unit looks for it again and again.
        if (Lower(name) != "modreg.dll")
            host.LoaderEvents.push_back(std::string("LoadLibrary ") + name);
        // The lookup ignores case, so a module added as PORT.DLL also loads as port.dll. The event
        // above keeps the caller's spelling and is logged for failed loads too.
        const auto found = host.modules_.find(Lower(name));
        if (found == host.modules_.end()) {
            platform::SetLastSystemError(kModuleNotFound);
            return nullptr;
        }
        // Here the name is known but scripted to fail, so the caller sees the module's own error
        // code instead of the one for a missing module.
        if (found->second.LoadError != 0) {
            platform::SetLastSystemError(found->second.LoadError);
            return nullptr;
        }
        // Identity is made once per module, so loading a name twice gives the same handle.
        return found->second.Identity.get();
    }
    static config::ProcAddress Find(config::ModuleHandle module, const char* name)
    {
        std::string moduleName;
        const DeviceTestHost::Module* found = Host().ModuleOf(module, &moduleName);
        // A name missing from Functions answers null even when the port function table has it;
        // this is how a test plays a library that lacks an export.
        if (found == nullptr || found->Functions.count(name) == 0)
            return nullptr;
        // The keys of modules_ are lowercase, so the constant is lowered before the comparison.
        if (moduleName == Lower(kParameterLibrary))
            return Address(GetParamValue);
        // at() throws std::out_of_range for a name that a module lists but the table lacks, so
        // names given to AddPortDriver should come from AllPortFunctions.
        return PortFunctionTable().at(name);
    }
    // Only logs: the module stays in modules_ and can be loaded again under the same handle. Null
    // is logged as "null" and answers false; a handle of no module is logged as "unknown" and
    // answers true.
    static bool Release(config::ModuleHandle module)
    {
        std::string name = "null";
        // ModuleOf writes the name itself when it finds the handle, so only the failed search
        // needs an assignment.
        if (module != nullptr && Host().ModuleOf(module, &name) == nullptr)
            name = "unknown";
        Host().LoaderEvents.push_back("FreeLibrary " + name);
        return module != nullptr;
    }
    static std::uint32_t FileName(config::ModuleHandle, char* buffer, std::uint32_t size)
    {
        // One byte is kept for the terminator: with size 8, seven characters are copied, the
        // terminator goes to index 7 and 7 is returned. size must be at least 1, because 0 - 1
        // wraps to the largest value.
        const std::size_t n = std::min<std::size_t>(std::strlen(kOwnFileName), size - 1);
        std::memcpy(buffer, kOwnFileName, n);
        buffer[n] = '\0';
        return static_cast<std::uint32_t>(n);
    }
    static config::ModuleHandle ByName(const char*) { return nullptr; }
    // This address belongs to no entry of modules_, so Find on the driver's own handle answers
    // null.
    static config::ModuleHandle Own() { return &Host().own_; }

    static bool Parameter(std::int32_t set, std::int32_t number, DeviceTestHost::Parameter& out)
    {
        const auto found = Host().parameters_.find({set, number});
        if (found == Host().parameters_.end())
            return false;
        out = found->second;
        return true;
    }
};

namespace {

Bool8 SP_STDCALL GetParamValue(const std::uint8_t* key, std::int32_t set, std::int32_t number, std::int32_t* value,
                               std::uint8_t* text, std::int32_t textMax)
{
    DeviceTestHost::Parameter parameter;
    // Only the incoming key is lowered, so kDriverKey itself must stay lowercase. On a foreign key
    // or an unset parameter, value and text are left untouched.
    if (Lower(LoadPString(key)) != kDriverKey || !HostAccess::Parameter(set, number, parameter))
        return 0;
    *value = parameter.Value;
    StorePString(text, parameter.Text, static_cast<std::size_t>(textMax));
    return 1;
}

// The pointers are matched by position, so their order must follow the members of LoaderApi.
const config::LoaderApi kLoader = {HostAccess::Load,     HostAccess::Find,
                                   HostAccess::Release,  HostAccess::FileName, HostAccess::ByName,
                                   HostAccess::Own};

}  // namespace

const std::set<std::string>& AllPortFunctions()
{
    // Taken from the table itself, so a function added there joins this set without a second list
    // to maintain.
    static const std::set<std::string> all = [] {
        std::set<std::string> names;
        for (const auto& entry : PortFunctionTable())
            names.insert(entry.first);
        return names;
    }();
    return all;
}

std::set<std::string> AllPortFunctionsBut(const std::set<std::string>& left)
{
    std::set<std::string> names = AllPortFunctions();
    // Erasing an absent name does nothing, so a misspelt name in left goes unnoticed and the set
    // keeps the function that was meant to go.
    for (const std::string& name : left)
        names.erase(name);
    return names;
}

DeviceTestHost::DeviceTestHost()
{
    // Set before the loader is installed, since the loader's functions go straight to Current.
    Current = this;
    faultlib::inprocess::Reset();
    diagnostics::SetErrorLibrary(&faultlib::inprocess::Table());
    config::SetLoader(&kLoader);
    ModuleNamed(kParameterLibrary).Functions = {"GetParamValue"};
}

DeviceTestHost::~DeviceTestHost()
{
    // The configuration unit keeps the parameter library it loaded; give it back so that the
    // next test starts with a fresh one.
    config::ShutdownParameterUnit();
    // Both shutdowns run while the loader and Current are still in place, because a library given
    // back passes through HostAccess::Release, which logs into this host.
    config::ShutdownModuleRegistry();
    config::SetLoader(nullptr);
    diagnostics::SetErrorLibrary(nullptr);
    faultlib::inprocess::Reset();
    Current = nullptr;
}

// Creates the module on first mention and returns the same entry for any later spelling that
// differs only in case. Identity is never replaced, so handles already given out stay valid.
DeviceTestHost::Module& DeviceTestHost::ModuleNamed(const std::string& name)
{
    Module& module = modules_[Lower(name)];
    if (!module.Identity)
        module.Identity = std::make_unique<char>('m');
    return module;
}

const DeviceTestHost::Module* DeviceTestHost::ModuleOf(config::ModuleHandle handle, std::string* name) const
{
    // Handles are compared by address. Each entry gets its Identity from ModuleNamed, so a null
    // handle matches none of them.
    for (const auto& entry : modules_)
        if (entry.second.Identity.get() == handle) {
            if (name != nullptr)
                *name = entry.first;
            return &entry.second;
        }
    return nullptr;
}

void DeviceTestHost::AddPortDriver(const std::string& name, const std::set<std::string>& functions)
{
    ModuleNamed(name).Functions = functions;
}

void DeviceTestHost::AddInvalidLibrary(const std::string& name) { ModuleNamed(name).LoadError = 193; }

void DeviceTestHost::Bind(std::int32_t set, const std::string& library, std::uint32_t portWord)
{
    // The port word shares the signed Value field of the other parameters: 0xFFFFFFFF is kept as
    // -1, with the same 32 bits.
    parameters_[{set, kBinding}] = Parameter{library, static_cast<std::int32_t>(portWord)};
}

void DeviceTestHost::Unbind(std::int32_t set) { parameters_.erase({set, kBinding}); }

void DeviceTestHost::SetText(std::int32_t set, std::int32_t number, const std::string& text)
{
    // Number -1 is kBinding, so a text stored under it would replace the set's port binding.
    parameters_[{set, number}] = Parameter{text, 0};
}

void DeviceTestHost::ClearTexts(std::int32_t set)
{
    // erase returns the entry after the removed one, so the loop moves on in both branches without
    // touching an iterator that is no longer valid.
    for (auto it = parameters_.begin(); it != parameters_.end();)
        it = it->first.first == set && it->first.second != kBinding ? parameters_.erase(it) : std::next(it);
}

std::vector<std::string> DeviceTestHost::Reports() const
{
    std::vector<std::string> reports;
    // LastReport counts back from the newest report at 0, so three reports are read as 2, 1, 0,
    // which gives oldest first. With no reports the loop starts at -1 and the list stays empty.
    for (int back = faultlib::inprocess::ReportCount() - 1; back >= 0; --back) {
        std::int32_t code = 0;
        std::string text;
        if (faultlib::inprocess::LastReport(back, code, text))
            reports.push_back(std::to_string(code) + " " + text);
    }
    return reports;
}

// A name not added before gets an entry here, and from then on it loads successfully as a module
// without exports.
config::ModuleHandle DeviceTestHost::HandleOf(const std::string& name) { return ModuleNamed(name).Identity.get(); }

}  // namespace device_test
