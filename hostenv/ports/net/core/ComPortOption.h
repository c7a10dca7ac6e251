// The Telnet Com Port Control option (RFC 2217) as a client speaks it over one connection:
// the Telnet framing of data, the negotiation of the option, the line settings asked for and
// what the server notifies.  Platform-free: the caller moves the bytes.
//
// Subset: the client offers WILL COM-PORT-OPTION (44) and agrees to BINARY (0) and
// SUPPRESS-GO-AHEAD (3) both ways; every other option is refused.  It sends SET-BAUDRATE,
// SET-DATASIZE 8, SET-PARITY NONE, SET-STOPSIZE 1, SET-CONTROL (the outbound flow control),
// SET-MODEMSTATE-MASK (DSR, CTS, DCD, RI and their changes) and PURGE-DATA; it reads the
// server's answers to SET-BAUDRATE and SET-CONTROL, NOTIFY-MODEMSTATE, FLOWCONTROL-SUSPEND and
// FLOWCONTROL-RESUME.  Every other subnegotiation and Telnet command is read and dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace netport {

namespace telnet {
constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;  // subnegotiation begins
constexpr std::uint8_t kSe = 240;  // subnegotiation ends
constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kComPortOption = 44;
}  // namespace telnet

// RFC 2217's commands (client to server; the server answers with the same number + 100).
namespace comport {
constexpr std::uint8_t kSetBaudRate = 1;
constexpr std::uint8_t kSetDataSize = 2;
constexpr std::uint8_t kSetParity = 3;
constexpr std::uint8_t kSetStopSize = 4;
constexpr std::uint8_t kSetControl = 5;
constexpr std::uint8_t kNotifyModemState = 7;
constexpr std::uint8_t kFlowControlSuspend = 8;
constexpr std::uint8_t kFlowControlResume = 9;
constexpr std::uint8_t kSetModemStateMask = 11;
constexpr std::uint8_t kPurgeData = 12;
constexpr std::uint8_t kServerOffset = 100;
// SET-CONTROL values of the outbound flow control.
constexpr std::uint8_t kFlowNone = 1;
constexpr std::uint8_t kFlowHardware = 3;  // RTS/CTS
constexpr std::uint8_t kFlowDsr = 19;
constexpr std::uint8_t kParityNone = 1;
constexpr std::uint8_t kOneStopBit = 1;
constexpr std::uint8_t kPurgeTransmit = 2;  // the server's buffer of data towards the printer
// NOTIFY-MODEMSTATE bits.
constexpr std::uint8_t kModemCts = 0x10;
constexpr std::uint8_t kModemDsr = 0x20;
constexpr std::uint8_t kModemRi = 0x40;
constexpr std::uint8_t kModemDcd = 0x80;
constexpr std::uint8_t kModemMaskAll = 0xFF;  // the lines and their deltas
}  // namespace comport

// Appends data bytes with every 0xFF doubled (IAC IAC), as Telnet sends a data byte 0xFF.
void AppendTelnetData(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& out);
// Of length data bytes whose Telnet form begins here, how many are taken when sent bytes of it
// went: a 0xFF of which only the first half went counts as taken, and owesSecondHalf says that
// its second half (one more 0xFF) must go before anything else.
std::size_t DataTakenBySent(const std::uint8_t* data, std::size_t length, std::size_t sent, bool& owesSecondHalf);

// What the server said of the option and the line.
struct ComPortState {
    enum class Option { Pending, Agreed, Refused };
    Option ComPort = Option::Pending;
    bool BaudAnswered = false;   // the server answered SET-BAUDRATE
    std::uint32_t BaudRate = 0;  // the rate it answered
    bool ControlAnswered = false;
    std::uint8_t Control = 0;    // the flow control it answered
    bool ModemKnown = false;     // a NOTIFY-MODEMSTATE came
    std::uint8_t Modem = 0;      // its last value
    bool Suspended = false;      // FLOWCONTROL-SUSPEND without RESUME since
    std::uint32_t Changes = 0;   // counts every change of the above (for waiters)
};

// The client side of one connection.  Not thread-safe: the caller serializes.
class ComPortClient {
public:
    // The opening: WILL COM-PORT-OPTION, WILL and DO BINARY and SUPPRESS-GO-AHEAD.
    void Begin(std::vector<std::uint8_t>& out);
    // The line settings and the modem-state mask, once the option is agreed.
    static void AppendSettings(std::uint32_t baudRate, std::uint8_t flowControl, std::vector<std::uint8_t>& out);
    static void AppendCommand(std::uint8_t command, const std::uint8_t* value, std::size_t length,
                              std::vector<std::uint8_t>& out);
    static void AppendCommand(std::uint8_t command, std::uint8_t value, std::vector<std::uint8_t>& out)
    {
        AppendCommand(command, &value, 1, out);
    }

    // Reads bytes from the server: data bytes go to data, answers to the server's requests to
    // replies; the state follows what the server said.  A command or subnegotiation cut between
    // two calls is kept for the next.
    void Feed(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& data,
              std::vector<std::uint8_t>& replies);

    const ComPortState& State() const noexcept { return state_; }

private:
    void Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& replies);
    void Subnegotiation();
    void Changed() { ++state_.Changes; }

    enum class Reading { Data, Iac, Verb, Sub, SubIac };
    Reading reading_ = Reading::Data;
    std::uint8_t verb_ = 0;
    std::vector<std::uint8_t> sub_;  // the subnegotiation being read, its option first
    // Options enabled on each side (ours: we WILL; theirs: we DO), by option number.
    bool ours_[256] = {};
    bool theirs_[256] = {};
    ComPortState state_;
};

// The flow control asked of the server for the port driver's checks: CTS wins when both are
// checked (RFC 2217 has one outbound flow control); the port driver waits for both lines itself.
constexpr std::uint8_t FlowControlFor(bool checkDsr, bool checkCts) noexcept
{
    return checkCts ? comport::kFlowHardware : checkDsr ? comport::kFlowDsr : comport::kFlowNone;
}

// Whether output waits: the server asked for a pause, or a checked line is known to be off.
bool ComPortHoldsOutput(const ComPortState& state, bool checkDsr, bool checkCts) noexcept;
// Whether the printer is ready as SERIAL.DLL tells it from its lines: each checked line on;
// with no modem state notified yet, ready.
bool ComPortLinesReady(const ComPortState& state, bool checkDsr, bool checkCts) noexcept;

}  // namespace netport
