// The device's lifetime: binding the port driver, the settings, opening and closing the port,
// and the hooks with empty base behaviour.
#include "driver/TDevice.h"

#include <array>

#include "abi/PString.h"
#include "config/Config.h"
#include "config/Loader.h"
#include "diagnostics/ErrorCodes.h"
#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ForeignCall.h"
#include "driver/InputCallback.h"
#include "format/Commands.h"
#include "format/DeviceDefaults.h"
#include "platform/Platform.h"

namespace driver {
namespace {

using diagnostics::FmtArgs;
using diagnostics::Foreign;
using diagnostics::kBasePortUsedCode;
using diagnostics::kIllegalOSCode;
using diagnostics::kPortLibraryLoadCode;

// The command codes whose expansions make the default header: normal height, normal width
// and code 54, which a printer model may give a meaning.
constexpr std::array<std::uint8_t, 3> kDefaultHeaderCodes = {format::command::kNormalHeight,
                                                             format::command::kNormalWidth,
                                                             format::command::kHeaderExtra};


}  // namespace

TDevice::~TDevice()
{
    // A destructor can pass no exception on; a structured exception of the port driver's Close
    // or of the release is dropped once everything is released.
    UnregisterInputTarget(InputToken);
    // Close is called even when the open failed, then with the negative handle. The entry is null
    // only if Create was left between the look-up, which stores null for a missing Close, and the
    // filling of the defaults.
    if (CloseEntry != nullptr) {
        try {
            Foreign([this] { CloseEntry(PortHandle); });
        } catch (...) {
        }
    }
    // The library goes last because CloseEntry points into it. A null library is passed on as
    // well.
    try {
        config::FreeManagedLibrary(PortLibrary);
    } catch (...) {
    }
}

void TDevice::Create(std::uint8_t deviceNumber)
{
    DeviceNumber = deviceNumber;
    PortBinding binding;
    if (ReadPortBinding(binding)) {
        if (binding.LibraryName.empty())
            diagnostics::ReportError(diagnostics::kTraceCode, "Printer host empty");
        else
            LoadPortLibrary(binding.LibraryName);
    }
    if (PortLibrary != nullptr)
        port::LookUpPortEntries(*this);
    port::FillPortDefaults(*this);
    PortHandle = -1;
    // OpenPort uses LineSpeed, CheckDSR and CheckCTS, so the settings must be complete before it
    // runs.
    LoadSettings();
    if (PortLibrary != nullptr)
        OpenEntry = FindOpenEntry();
    // A found open entry implies a loaded library and therefore a binding that was read, so
    // OpenPort never gets an unfilled one.
    if (OpenEntry != nullptr)
        OpenPort(binding);
}

// On false the caller's binding stays untouched. GetStatusText reads the binding again through
// this method, so it shows the configuration of that moment and not the one used at the open.
bool TDevice::ReadPortBinding(PortBinding& binding)
{
    std::array<std::uint8_t, kPStringBufferSize> name{};
    std::uint32_t portWord = 0;
    if (!config::GetPortBinding(DeviceNumber, name.data(), static_cast<std::int32_t>(kPStringMax), portWord))
        return false;
    binding.LibraryName = LoadPString(name.data());
    binding.PortInfo = portWord;
    return true;
}

void TDevice::LoadPortLibrary(const std::string& name)
{
    std::uint32_t systemError = 0;
    PortLibrary = config::LoadManagedLibrary(name, kPortLibraryDescription, 0);
    // Read directly after the load, before another system call can replace the code; it is used
    // only when the load failed.
    systemError = platform::LastSystemError();
    if (PortLibrary == nullptr)
        diagnostics::ReportErrorFmt(kPortLibraryLoadCode, "Host DLL %s loading error %d",
                                    FmtArgs().Str(name).Int(static_cast<std::int32_t>(systemError)));
}

portdriver::OpenFn TDevice::FindOpenEntry()
{
    std::string previous;
    std::string name;
    for (std::int32_t attempt = 1;; ++attempt) {
        GetOpenEntryName(attempt, name);
        if (name.empty() || name == previous)
            return nullptr;
        previous = name;
        if (const auto entry = config::FindEntryAs<portdriver::OpenFn>(PortLibrary, name.c_str()))
            return entry;
    }
}

void TDevice::OpenPort(const PortBinding& binding)
{
    const portdriver::OpenFn open = OpenEntry;
    const std::uint32_t speed = LineSpeed;
    {
        // The open runs inside the protocol-stack bracket.  The handle is the device's as soon
        // as the open answers, so that a bracket whose leave raises still has the half-built
        // device close the port.
        diagnostics::ProtocolStackBracket bracket;
        PortHandle = Foreign([&] { return open(binding.PortInfo, speed); });
    }
    if (PortHandle >= 0) {
        if (TwoWay) {
            InputToken = RegisterInputTarget(*this);
            Foreign([this] { SetInputCallBackEntry(PortHandle, InputCallback, InputUserData(InputToken)); });
        }
        Foreign([this] { SetCheckDSREntry(PortHandle, ToBool8(CheckDSR != 0)); });
        Foreign([this] { SetCheckCTSEntry(PortHandle, ToBool8(CheckCTS != 0)); });
        return;
    }
    ReportOpenFailure(binding);
}

void TDevice::ReportOpenFailure(const PortBinding& binding)
{
    const char* format = nullptr;
    std::int32_t code = 0;
    if (PortHandle == portdriver::kBasePortUsed) {
        code = kBasePortUsedCode;
        format = "Can not open port %s for %s#%d, base port is already used";
    } else if (PortHandle == portdriver::kIllegalOS) {
        code = kIllegalOSCode;
        format = "Can not open port %s for %s#%d, illegal OS";
    } else {
        return;
    }
    const std::string self = config::GetSelfFileName();
    diagnostics::ReportErrorFmt(code, format, FmtArgs().Str(binding.LibraryName).Str(self).Int(DeviceNumber));
}

bool TDevice::SupportsTwoWay() const { return false; }

void TDevice::GetOpenEntryName(std::int32_t attempt, std::string& name)
{
    TwoWay = attempt == 1 && SupportsTwoWay();
    name = TwoWay ? portdriver::kOpenTwoWayName : portdriver::kOpenName;
}

void TDevice::LoadSettings()
{
    ActiveCharSet = 0;
    LineSpeed = format::kDefaultLineSpeed;
    std::string header;
    std::string part;
    for (const std::uint8_t code : kDefaultHeaderCodes) {
        ExpandCommand(code, {}, part);
        header += part;
    }
    HeaderString.Store(header);
    CharSets[0].UseCodePage = 1;
    FeedLineCount = format::kDefaultFeedLineCount;
    CheckDSR = ToBool8(!SupportsTwoWay());
}

void TDevice::HandleInputByte(std::uint8_t /*byte*/) {}

void TDevice::ProcessIdle() {}

bool TDevice::ReservedQuery(std::int32_t /*value*/) { return false; }

void TDevice::CBInputHandler(std::uint8_t byte) noexcept
{
    try {
        diagnostics::NoOSModeBracket bracket(kInputHandlerName);
        // The inner try drops the handler's exception while the bracket is still open, so the
        // bracket is left in the normal way; the outer one catches what entering or leaving the
        // bracket raises.
        try {
            HandleInputByte(byte);
        } catch (...) {
        }
    } catch (...) {
    }
}

const DeviceClass& TDeviceClass()
{
    static const DeviceClass base = {"TDevice", CreateDevice<TDevice>, nullptr, nullptr};
    return base;
}

}  // namespace driver
