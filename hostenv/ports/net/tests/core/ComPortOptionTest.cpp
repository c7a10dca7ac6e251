// The Telnet Com Port Control option's client: the data framing, the negotiation, what the
// server notifies, and when output waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostenv/ports/net/core/ComPortOption.h"

namespace netport {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace telnet;

// Frames one Com Port Control message: IAC SB, the option, the command, the value, IAC SE. The
// value is copied without doubling 0xFF, so a test must write such a byte twice itself. Sub(2,
// {8}) makes 7 bytes.
Bytes Sub(std::uint8_t command, const Bytes& value)
{
    Bytes out{kIac, kSb, kComPortOption, command};
    for (const std::uint8_t byte : value)
        out.push_back(byte);
    out.push_back(kIac);
    out.push_back(kSe);
    return out;
}

// Joins messages and plain data into one stream, so that a single Feed has to find the borders
// between them.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Takes all 256 byte values through the framing and back. Only 0xFF is doubled, which makes 257
// bytes on the wire with the pair at indexes 255 and 256.
TEST(ComPortOptionTest, DataGoesWithEveryFFDoubledAndComesBackOnce)
{
    Bytes all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<std::uint8_t>(b));
    Bytes wire;
    AppendTelnetData(all.data(), all.size(), wire);
    ASSERT_EQ(wire.size(), 257u);
    EXPECT_EQ(wire[255], kIac);
    EXPECT_EQ(wire[256], kIac);

    // Back through the client, cut at every place: the same bytes, nothing of the framing.
    for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
        // A new client for each cut, so that no parsing state carries over from the cut before.
        ComPortClient client;
        Bytes data;
        Bytes replies;
        client.Feed(wire.data(), cut, data, replies);
        // Must go on from where the first piece ended. At cut 256 that piece ends between the two
        // 0xFF, and the client has to remember the first one; at cut 0 and at the full length one
        // of the pieces is empty.
        client.Feed(wire.data() + cut, wire.size() - cut, data, replies);
        EXPECT_EQ(data, all) << "cut at " << cut;
        EXPECT_TRUE(replies.empty());
    }
}

// A data byte counts as taken as soon as its first wire byte went. After 2 sent bytes ('a' and
// half of the pair) 2 data bytes are taken and one 0xFF is owed; the third sent byte pays it and
// the count stays 2. If the owed half were forgotten, the server would read the next byte as a
// Telnet command.
TEST(ComPortOptionTest, DataTakenCountsAByteWhoseFirstHalfWent)
{
    const Bytes data{'a', 0xFF, 'b', 0xFF};  // wire: a FF FF b FF FF (6)
    struct Row {
        // Sent counts bytes on the wire, Taken bytes of the data before doubling.
        std::size_t Sent;
        std::size_t Taken;
        bool Owes;
    };
    const Row rows[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 2, false},
                        {4, 3, false}, {5, 4, true},  {6, 4, false}};
    for (const Row& row : rows) {
        // Starts as the opposite of the expected value, so a call that leaves it unset fails the
        // row.
        bool owes = !row.Owes;
        EXPECT_EQ(DataTakenBySent(data.data(), data.size(), row.Sent, owes), row.Taken) << "sent " << row.Sent;
        EXPECT_EQ(owes, row.Owes) << "sent " << row.Sent;
    }
}

// The opening and the settings are compared byte for byte, so their order is part of what is
// tested.
TEST(ComPortOptionTest, OffersTheOptionAndSendsTheSettings)
{
    ComPortClient client;
    Bytes opening;
    client.Begin(opening);
    EXPECT_EQ(opening, (Bytes{kIac, kWill, kComPortOption, kIac, kWill, kBinary, kIac, kWill, kSuppressGoAhead, kIac,
                              kDo, kBinary, kIac, kDo, kSuppressGoAhead}));
    Bytes settings;
    ComPortClient::AppendSettings(19200, FlowControlFor(true, false), settings);
    // 19200 = 0x4B00; DSR flow control (19); the mask of every line and its change (0xFF).
    EXPECT_EQ(settings, Concat({Sub(1, {0, 0, 0x4B, 0}), Sub(2, {8}), Sub(3, {1}), Sub(4, {1}), Sub(5, {19}),
                                Sub(11, {0xFF, 0xFF})}))
        << "the mask 0xFF goes doubled";
    Bytes speed;
    // A value chosen for its bytes: 0x0000FFFF has two 0xFF in it, so its 4 bytes take 6 on the
    // wire. With the 4 bytes of framing in front that makes the 10 compared below; the other
    // settings follow them.
    ComPortClient::AppendSettings(0x0000FFFF, comport::kFlowNone, speed);
    EXPECT_EQ(Bytes(speed.begin(), speed.begin() + 10), (Bytes{kIac, kSb, kComPortOption, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}))
        << "a value byte 0xFF is doubled";
}

// A reply is due only when the server asks for something new or takes something back. Its DO and
// WILL for what Begin offered are the agreement itself and get none, as answering them could go
// round forever. In the "binary withdrawn" row the second WONT changes nothing and stays
// unanswered.
TEST(ComPortOptionTest, AnswersTheServersRequestsOnceAndRefusesOthers)
{
    struct Row {
        const char* Name;
        Bytes FromServer;
        Bytes Replies;
        ComPortState::Option ComPort;
    };
    const Row rows[] = {
        // ser2net's own opening: WILL SGA, DO SGA, WILL ECHO, DONT ECHO, DO BINARY, WILL BINARY, DO COM-PORT
        {"ser2net",
         {kIac, kWill, 3, kIac, kDo, 3, kIac, kWill, 1, kIac, kDont, 1, kIac, kDo, 0, kIac, kWill, 0, kIac, kDo, 44},
         {kIac, kDont, 1},
         ComPortState::Option::Agreed},
        {"refused", {kIac, kDont, 44}, {kIac, kWont, 44}, ComPortState::Option::Refused},
        {"unknown option asked", {kIac, kDo, 24, kIac, kWill, 31}, {kIac, kWont, 24, kIac, kDont, 31},
         ComPortState::Option::Pending},
        {"binary withdrawn", {kIac, kWont, 0, kIac, kWont, 0}, {kIac, kDont, 0}, ComPortState::Option::Pending},
        {"other commands dropped", {kIac, 241, kIac, 249, 'x'}, {}, ComPortState::Option::Pending},
    };
    for (const Row& row : rows) {
        ComPortClient client;
        Bytes opening;
        // The rows are the server's side after this opening, so the offers have to be out before
        // Feed.
        client.Begin(opening);
        Bytes data;
        Bytes replies;
        client.Feed(row.FromServer.data(), row.FromServer.size(), data, replies);
        EXPECT_EQ(replies, row.Replies) << row.Name;
        EXPECT_EQ(client.State().ComPort, row.ComPort) << row.Name;
        // The one row with a data byte is picked by its name, so renaming it means changing this
        // line too.
        EXPECT_EQ(data, std::string(row.Name) == "other commands dropped" ? Bytes{'x'} : Bytes{}) << row.Name;
    }
}

// Notifications, a command the client does not know (150) and data are mixed in one stream: the
// state takes the first, the second is dropped and the data comes out whole.
TEST(ComPortOptionTest, KeepsWhatTheServerSaysOfTheLine)
{
    ComPortClient client;
    Bytes data;
    Bytes replies;
    // The closing IAC IAC is a data byte 0xFF, which is why three bytes are expected and not two.
    const Bytes stream = Concat({Sub(101, {0, 0, 0x4B, 0}), Sub(105, {19}), {'p'}, Sub(107, {0x30}), Sub(108, {}),
                                 Sub(150, {1, 2, 3}), {'q', kIac, kIac}});
    client.Feed(stream.data(), stream.size(), data, replies);
    const ComPortState& state = client.State();
    EXPECT_EQ(data, (Bytes{'p', 'q', 0xFF}));
    EXPECT_TRUE(state.BaudAnswered);
    EXPECT_EQ(state.BaudRate, 19200u);
    EXPECT_EQ(state.Control, 19);
    EXPECT_TRUE(state.ModemKnown);
    EXPECT_EQ(state.Modem, 0x30);
    EXPECT_TRUE(state.Suspended);
    // The later modem byte replaces the earlier one, 0x30 becoming 0x10, and command 109 ends the
    // pause that 108 began.
    const Bytes resume = Concat({Sub(109, {}), Sub(107, {0x10})});
    client.Feed(resume.data(), resume.size(), data, replies);
    EXPECT_FALSE(client.State().Suspended);
    EXPECT_EQ(client.State().Modem, 0x10);
    // replies is not cleared between the two feeds, so this covers both: notifications are not
    // answered.
    EXPECT_TRUE(replies.empty());
}

// Readiness looks at the checked lines alone, and holding adds the server's pause to it. The last
// row shows the difference: both lines are on, so the port is ready, yet the pause holds output.
TEST(ComPortOptionTest, OutputWaitsForTheCheckedLinesAndTheServersPause)
{
    struct Row {
        bool Known;
        std::uint8_t Modem;
        bool Suspended, CheckDsr, CheckCts;
        bool Ready, Holds;
    };
    const std::uint8_t dsr = comport::kModemDsr, cts = comport::kModemCts;
    const Row rows[] = {
        {false, 0, false, true, true, true, false},          // nothing notified yet: as SERIAL.DLL, ready
        {true, 0, false, false, false, true, false},         // nothing checked
        {true, cts, false, true, false, false, true},        // DSR checked and off
        {true, dsr, false, true, false, true, false},
        {true, dsr, false, true, true, false, true},         // CTS checked and off
        {true, dsr | cts, false, true, true, true, false},
        {true, dsr | cts, true, true, true, true, true},     // the server's pause holds, readiness stays
    };
    for (const Row& row : rows) {
        // The state is filled by hand, so the rule is tested apart from the parsing.
        ComPortState state;
        state.ModemKnown = row.Known;
        state.Modem = row.Modem;
        state.Suspended = row.Suspended;
        EXPECT_EQ(ComPortLinesReady(state, row.CheckDsr, row.CheckCts), row.Ready) << int(row.Modem);
        EXPECT_EQ(ComPortHoldsOutput(state, row.CheckDsr, row.CheckCts), row.Holds) << int(row.Modem);
    }
    // These are the values AppendSettings sends with command 5; kFlowDsr is the 19 seen in the
    // settings test.
    EXPECT_EQ(FlowControlFor(false, false), comport::kFlowNone);
    EXPECT_EQ(FlowControlFor(true, false), comport::kFlowDsr);
    EXPECT_EQ(FlowControlFor(true, true), comport::kFlowHardware);
}

}  // namespace
}  // namespace netport
