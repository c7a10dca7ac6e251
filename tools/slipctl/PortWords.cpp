// Port words and open answers in words, each port driver's answers by their own names.
#include "tools/slipctl/PortWords.h"

#include "abi/portdriver.h"
#include "platform/LibrarySearch.h"

namespace slipctl {
namespace {

// Puts port words and the answers of a port driver's open into words for messages. The library's
// file name decides everything: it selects how the low byte of the port word is named and which
// set of answers applies, since the same answer code is explained differently for each library. An
// answer is looked up in the library's own wording first, and an empty string from there hands it
// on to the general wording.
bool SameName(std::string_view name, std::string_view lowerCase)
{
    if (name.size() != lowerCase.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Only the letters A to Z are folded, without regard to the locale, and only in the first
        // argument. The second must already be in lower case, or nothing would match it.
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
        if (c != lowerCase[i])
            return false;
    }
    return true;
}

// SERIAL.DLL's own answers; "" for one it does not give.
std::string SerialAnswer(std::uint32_t portWord, std::uint32_t lineSpeed, std::int32_t answer)
{
    const std::string port = SerialPortName(portWord);
    switch (answer) {
    case portdriver::kBasePortUsed:
        return port + " is in use (open through SERIAL.DLL already, or by another program)";
    case portdriver::kOpenNoPort:
        return "there is no " + port + ", or the system would not open it (the low byte of the port word is the COM "
               "index: 0 = COM1)";
    case portdriver::kOpenBadSettings:
        return port + " refused the settings (" + std::to_string(lineSpeed) + " bit/s, 8N1)";
    case portdriver::kOpenNoResources:
        return "no memory, event or thread could be had for " + port;
    // Not an error: the empty string tells DescribeOpenAnswer to use its general wording.
    default:
        return std::string();
    }
}

// NETPORT.DLL's own answers; "" for one it does not give.  Its notice (code 3701) among the
// error library's reports names the file or the address.
std::string NetAnswer(std::uint32_t portWord, std::int32_t answer)
{
    const std::string port = NetPortName(portWord);
    // Built from the same low byte as the port name, so both point to one index: word 0x0102 gives
    // "net port 2" and "[port 2]".
    const std::string section = "[port " + std::to_string(portWord & 0xFFu) + "]";
    switch (answer) {
    case portdriver::kBasePortUsed:
        return port + " is already open through NETPORT.DLL";
    case portdriver::kOpenNoPort:
        return "netport.ini has no " + section + " with an address, or there is no netport.ini (beside the host "
               "program, or the file NETPORT_FILE names; the low byte of the port word is the port index)";
    case portdriver::kOpenNoResources:
        return "no memory, event, thread or socket could be had for " + port + ", or Winsock did not start";
    case portdriver::kOpenNotResolved:
        return "the host name of " + port + " was not resolved (or not within its connect time-out)";
    case portdriver::kOpenRefused:
        return "the printer's host refused the connection of " + port + ": nothing listens at its port";
    case portdriver::kOpenUnreachable:
        return "no answer from the printer of " + port + " within its connect time-out, or its network or host is "
               "unreachable";
    default:
        return std::string();
    }
}

}  // namespace

// The file name is compared whole, extension included, in any letter case. What matches neither
// name is Other, for which callers have no port name and only general answers.
PortLibrary PortLibraryOf(std::string_view library)
{
    const std::string name = platform::FileNameOf(library);
    if (SameName(name, "serial.dll"))
        return PortLibrary::Serial;
    if (SameName(name, "netport.dll"))
        return PortLibrary::Net;
    return PortLibrary::Other;
}

bool IsSerialLibrary(std::string_view library) { return PortLibraryOf(library) == PortLibrary::Serial; }

// The mask comes before the addition, so the result stays within COM1 to COM256: 0x0103 gives COM4
// and 0xFF gives COM256.
std::string SerialPortName(std::uint32_t portWord) { return "COM" + std::to_string((portWord & 0xFFu) + 1); }

// Unlike the COM number, the index is shown as it is, without adding 1, to agree with the section
// names of netport.ini.
std::string NetPortName(std::uint32_t portWord) { return "net port " + std::to_string(portWord & 0xFFu); }

std::string PortNameOf(std::string_view library, std::uint32_t portWord)
{
    switch (PortLibraryOf(library)) {
    case PortLibrary::Serial: return SerialPortName(portWord);
    case PortLibrary::Net: return NetPortName(portWord);
    case PortLibrary::Other: break;
    }
    return std::string();
}

// The number itself is kept at the head of each text, so an answer that has only general wording
// can still be told apart.
std::string DescribeOpenAnswer(std::string_view library, std::uint32_t portWord, std::uint32_t lineSpeed,
                               std::int32_t answer)
{
    const std::string head = "answered " + std::to_string(answer) + ": ";
    // Zero and above mean success, so this must come before the lookups, which cover failures
    // only.
    if (answer >= 0)
        return head + "the port opened now (the failure has passed, or the port was in use by a printer open before)";
    std::string own;
    switch (PortLibraryOf(library)) {
    case PortLibrary::Serial: own = SerialAnswer(portWord, lineSpeed, answer); break;
    case PortLibrary::Net: own = NetAnswer(portWord, answer); break;
    case PortLibrary::Other: break;
    }
    if (!own.empty())
        return head + own;
    // Reached for other libraries and for codes that the two known ones do not explain. For
    // instance kIllegalOS has no case in SerialAnswer or NetAnswer and is worded here, whichever
    // library gave it.
    switch (answer) {
    case portdriver::kBasePortUsed: return head + "the port is already in use";
    case portdriver::kIllegalOS: return head + "the port driver does not run on this operating system";
    default: return head + "the port driver could not open the port";
    }
}

}  // namespace slipctl
