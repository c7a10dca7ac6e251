// Port words and open answers in words.
#include "tools/slipctl/PortWords.h"

namespace slipctl {
namespace {

// The port drivers' shared answers (the port-driver interface).
constexpr std::int32_t kBasePortUsed = -1;
constexpr std::int32_t kIllegalSystem = -2;
// SERIAL.DLL's own.
constexpr std::int32_t kNoSuchPort = -3;
constexpr std::int32_t kSettingsRefused = -4;
constexpr std::int32_t kNoResources = -5;

std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/:");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsSerialLibrary(std::string_view library)
{
    const std::string_view name = BaseName(library);
    constexpr std::string_view kSerial = "serial.dll";
    if (name.size() != kSerial.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != kSerial[i])
            return false;
    }
    return true;
}

std::string SerialPortName(std::uint32_t portWord) { return "COM" + std::to_string((portWord & 0xFFu) + 1); }

std::string DescribeOpenAnswer(std::string_view library, std::uint32_t portWord, std::uint32_t lineSpeed,
                               std::int32_t answer)
{
    const std::string head = "answered " + std::to_string(answer) + ": ";
    if (answer >= 0)
        return head + "the port opened now (the failure has passed, or the port was in use by a printer open before)";
    if (IsSerialLibrary(library)) {
        const std::string port = SerialPortName(portWord);
        switch (answer) {
        case kBasePortUsed:
            return head + port + " is in use (open through SERIAL.DLL already, or by another program)";
        case kNoSuchPort:
            return head + "there is no " + port + ", or the system would not open it (the low byte of the port word "
                          "is the COM index: 0 = COM1)";
        case kSettingsRefused:
            return head + port + " refused the settings (" + std::to_string(lineSpeed) + " bit/s, 8N1)";
        case kNoResources:
            return head + "no memory, event or thread could be had for " + port;
        default:
            break;
        }
    }
    switch (answer) {
    case kBasePortUsed: return head + "the port is already in use";
    case kIllegalSystem: return head + "the port driver does not run on this operating system";
    default: return head + "the port driver could not open the port";
    }
}

}  // namespace slipctl
