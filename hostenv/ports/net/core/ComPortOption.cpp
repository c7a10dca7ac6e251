// The Telnet Com Port Control option, client side.  Platform-free.
#include "hostenv/ports/net/core/ComPortOption.h"

namespace netport {

using namespace telnet;

// Encodes print data and serial settings for a Telnet connection and decodes what the far end
// sends back. Begin offers the options, AppendSettings sends the line settings, and Feed takes
// received bytes one at a time, passing printer data out and handing option verbs to Negotiate and
// finished subnegotiations to Subnegotiation. Those two keep the far end's answers in state_, and
// ComPortHoldsOutput decides from such a state whether output must wait. Outgoing data has each
// IAC doubled, here and in command values alike.
void AppendTelnetData(const std::uint8_t* data, std::size_t length, std::vector<std::uint8_t>& out)
{
    out.reserve(out.size() + length);
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(data[i]);
        if (data[i] == kIac)
            out.push_back(kIac);
    }
}

// Turns a count of encoded bytes sent back into a count of data bytes, by walking the data and
// adding up encoded sizes. For data A, IAC, B (four bytes encoded) and sent = 2, A takes one byte
// and half of the IAC pair the other: the result is 2 with owesSecondHalf set. The caller must
// then send one more IAC before any further data, or the far end would read the next byte as a
// command.
std::size_t DataTakenBySent(const std::uint8_t* data, std::size_t length, std::size_t sent, bool& owesSecondHalf)
{
    owesSecondHalf = false;
    std::size_t taken = 0;
    std::size_t at = 0;
    while (taken < length && at < sent) {
        const std::size_t size = data[taken] == kIac ? 2 : 1;
        if (at + size > sent)
            owesSecondHalf = true;
        at += size;
        ++taken;
    }
    return taken;
}

namespace {

bool OursAllowed(std::uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
}

// The Com Port option is missing here because this side is the client: a far end offering it with
// WILL gets DONT.
bool TheirsAllowed(std::uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead;
}

void AppendVerb(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& out)
{
    out.push_back(kIac);
    out.push_back(verb);
    out.push_back(option);
}

std::uint32_t BigEndian(const std::uint8_t* bytes)
{
    // The casts come before the shifts because a byte promotes to int, where a high bit moved up
    // by 24 would not fit.
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

}  // namespace

// Marks each option as on while offering it, so that the far end's agreeing DO or WILL changes
// nothing in Negotiate and draws no second answer.
void ComPortClient::Begin(std::vector<std::uint8_t>& out)
{
    for (const std::uint8_t option : {kComPortOption, kBinary, kSuppressGoAhead}) {
        ours_[option] = true;
        AppendVerb(kWill, option, out);
    }
    for (const std::uint8_t option : {kBinary, kSuppressGoAhead}) {
        theirs_[option] = true;
        AppendVerb(kDo, option, out);
    }
}

void ComPortClient::AppendCommand(std::uint8_t command, const std::uint8_t* value, std::size_t length,
                                  std::vector<std::uint8_t>& out)
{
    out.push_back(kIac);
    out.push_back(kSb);
    out.push_back(kComPortOption);
    out.push_back(command);
    // Values need doubling too: a baud rate of 65280 is 00 00 FF 00 and goes out as 00 00 FF FF
    // 00, or the far end would take the FF for the start of a command.
    AppendTelnetData(value, length, out);
    out.push_back(kIac);
    out.push_back(kSe);
}

void ComPortClient::AppendSettings(std::uint32_t baudRate, std::uint8_t flowControl, std::vector<std::uint8_t>& out)
{
    // Most significant byte first: 9600 goes out as 00 00 25 80.
    const std::uint8_t baud[4] = {static_cast<std::uint8_t>(baudRate >> 24), static_cast<std::uint8_t>(baudRate >> 16),
                                  static_cast<std::uint8_t>(baudRate >> 8), static_cast<std::uint8_t>(baudRate)};
    AppendCommand(comport::kSetBaudRate, baud, sizeof(baud), out);
    AppendCommand(comport::kSetDataSize, 8, out);
    AppendCommand(comport::kSetParity, comport::kParityNone, out);
    AppendCommand(comport::kSetStopSize, comport::kOneStopBit, out);
    AppendCommand(comport::kSetControl, flowControl, out);
    AppendCommand(comport::kSetModemStateMask, comport::kModemMaskAll, out);
}

// The place in a sequence is kept in members, so a command split between two receives goes on with
// the next call. Both data and replies are appended to, not cleared.
void ComPortClient::Feed(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& data,
                         std::vector<std::uint8_t>& replies)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (reading_) {
        case Reading::Data:
            if (byte == kIac)
                reading_ = Reading::Iac;
            else
                data.push_back(byte);
            break;
        case Reading::Iac:
            if (byte == kIac) {
                data.push_back(kIac);
                reading_ = Reading::Data;
            } else if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
                verb_ = byte;
                reading_ = Reading::Verb;
            } else if (byte == kSb) {
                sub_.clear();
                reading_ = Reading::Sub;
            } else {
                reading_ = Reading::Data;  // NOP, GA, ...: nothing for a printer
            }
            break;
        case Reading::Verb:
            Negotiate(verb_, byte, replies);
            reading_ = Reading::Data;
            break;
        case Reading::Sub:
            // Past 64 bytes the rest is dropped but still read up to its end, so an overlong
            // subnegotiation neither grows the buffer nor spills into the printer data.
            if (byte == kIac)
                reading_ = Reading::SubIac;
            else if (sub_.size() < 64)
                sub_.push_back(byte);
            break;
        case Reading::SubIac:
            if (byte == kSe) {
                Subnegotiation();
                reading_ = Reading::Data;
            } else {
                // A doubled IAC is one value byte; any other byte after IAC is dropped and the
                // subnegotiation goes on.
                if (byte == kIac && sub_.size() < 64)
                    sub_.push_back(kIac);
                reading_ = Reading::Sub;
            }
            break;
        }
    }
}

void ComPortClient::Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& replies)
{
    // Answers only what changes an option's state, so that two sides never loop (RFC 1143).
    switch (verb) {
    case kDo:
        // Agreement is recorded apart from ours_, which Begin has already set for a mere offer.
        // Changed runs only when the answer differs from the one held.
        if (option == kComPortOption && state_.ComPort != ComPortState::Option::Agreed) {
            state_.ComPort = ComPortState::Option::Agreed;
            Changed();
        }
        if (OursAllowed(option)) {
            if (!ours_[option]) {
                ours_[option] = true;
                AppendVerb(kWill, option, replies);
            }
        } else {
            AppendVerb(kWont, option, replies);
        }
        break;
    case kDont:
        if (option == kComPortOption && state_.ComPort != ComPortState::Option::Refused) {
            state_.ComPort = ComPortState::Option::Refused;
            Changed();
        }
        // A DONT refusing an offer from Begin finds the option on, so it is switched off and
        // confirmed once with WONT; a repeated DONT gets no answer.
        if (ours_[option]) {
            ours_[option] = false;
            AppendVerb(kWont, option, replies);
        }
        break;
    case kWill:
        if (TheirsAllowed(option)) {
            if (!theirs_[option]) {
                theirs_[option] = true;
                AppendVerb(kDo, option, replies);
            }
        } else {
            AppendVerb(kDont, option, replies);
        }
        break;
    case kWont:
        if (theirs_[option]) {
            theirs_[option] = false;
            AppendVerb(kDont, option, replies);
        }
        break;
    default: break;
    }
}

void ComPortClient::Subnegotiation()
{
    // The first two bytes are the option and the command; what follows is the value, whose length
    // each case checks before reading it.
    if (sub_.size() < 2 || sub_[0] != kComPortOption)
        return;
    const std::uint8_t command = sub_[1];
    const std::uint8_t* value = sub_.data() + 2;
    const std::size_t length = sub_.size() - 2;
    switch (command) {
    case comport::kServerOffset + comport::kSetBaudRate:
        if (length >= 4) {
            state_.BaudAnswered = true;
            state_.BaudRate = BigEndian(value);
            Changed();
        }
        break;
    case comport::kServerOffset + comport::kSetControl:
        if (length >= 1) {
            state_.ControlAnswered = true;
            state_.Control = value[0];
            Changed();
        }
        break;
    case comport::kServerOffset + comport::kNotifyModemState:
        if (length >= 1) {
            state_.ModemKnown = true;
            state_.Modem = value[0];
            Changed();
        }
        break;
    case comport::kServerOffset + comport::kFlowControlSuspend:
        state_.Suspended = true;
        Changed();
        break;
    case comport::kServerOffset + comport::kFlowControlResume:
        state_.Suspended = false;
        Changed();
        break;
    default: break;
    }
}

bool ComPortLinesReady(const ComPortState& state, bool checkDsr, bool checkCts) noexcept
{
    // Until the far end has reported its modem lines they count as ready, so one that never
    // reports them does not block printing.
    if (!state.ModemKnown)
        return true;
    return (!checkDsr || (state.Modem & comport::kModemDsr) != 0) && (!checkCts || (state.Modem & comport::kModemCts) != 0);
}

bool ComPortHoldsOutput(const ComPortState& state, bool checkDsr, bool checkCts) noexcept
{
    // A suspend from the far end holds output whatever the two check flags say, and even before
    // any modem state is known.
    return state.Suspended || !ComPortLinesReady(state, checkDsr, checkCts);
}

}  // namespace netport
