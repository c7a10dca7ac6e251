// How NETPORT.DLL names connection failures, answers opens and words its reports.
#include <gtest/gtest.h>

#include "hostenv/ports/net/core/PortView.h"
#include "hostenv/ports/net/core/Results.h"

namespace netport {
namespace {

// Checks the numbers and texts that NETPORT.DLL gives for its ports, mostly by tables of input and
// expected result. A system error number is first sorted into a ConnectFailure, which then gives
// both the answer to the open call and the words for the report; a failed RFC 2217 negotiation
// goes the same way from an OptionFailure. The later tests fill a PortView by hand and check its
// description together with its readiness, since both are drawn from the same fields. The expected
// texts are compared whole, so a change of wording must be made here too.
TEST(ResultsTest, EachConnectErrorHasItsFailureAndOpenAnswer)
{
    struct Row {
        std::uint32_t Error;
        ConnectFailure Failure;
        std::int32_t Open;
    };
    // Winsock's numbers: https://learn.microsoft.com/en-us/windows/win32/winsock/windows-sockets-error-codes-2
    const Row rows[] = {
        {10061, ConnectFailure::Refused, portdriver::kOpenRefused},
        {10060, ConnectFailure::TimedOut, portdriver::kOpenUnreachable},
        {10051, ConnectFailure::Unreachable, portdriver::kOpenUnreachable},
        {10065, ConnectFailure::Unreachable, portdriver::kOpenUnreachable},
        {10050, ConnectFailure::Unreachable, portdriver::kOpenUnreachable},
        {10049, ConnectFailure::Unreachable, portdriver::kOpenUnreachable},  // address not available
        {10055, ConnectFailure::NoResources, portdriver::kOpenNoResources},
        {10024, ConnectFailure::NoResources, portdriver::kOpenNoResources},
        // faults of this computer's network library: never "unreachable"
        {10038, ConnectFailure::LocalFault, portdriver::kOpenNoResources},
        {10093, ConnectFailure::LocalFault, portdriver::kOpenNoResources},
        {10022, ConnectFailure::LocalFault, portdriver::kOpenNoResources},
        {10047, ConnectFailure::LocalFault, portdriver::kOpenNoResources},
        {10106, ConnectFailure::LocalFault, portdriver::kOpenNoResources},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Error);
        EXPECT_EQ(ClassifyConnectError(row.Error), row.Failure);
        // Takes the failure from the row and not from the call above, so each of the two steps is
        // checked on its own.
        EXPECT_EQ(OpenResultOf(row.Failure), row.Open);
    }
    // These two failures come from looking up the name, before there is a connect error to
    // classify, so they have no row in the table.
    EXPECT_EQ(OpenResultOf(ConnectFailure::NotResolved), portdriver::kOpenNotResolved);
    EXPECT_EQ(OpenResultOf(ConnectFailure::ResolverBusy), portdriver::kOpenNotResolved);
    // Error 0 means that nothing failed.
    EXPECT_EQ(ClassifyConnectError(0), ConnectFailure::None);
}

TEST(ResultsTest, OpenAnswersAreDistinctNegativesApartFromTheDriversOwn)
{
    using namespace portdriver;
    // kBasePortUsed stands in the list so that the open answers are compared with it as well.
    const std::int32_t answers[] = {kBasePortUsed,    kOpenNoPort,  kOpenNoResources,
                                    kOpenNotResolved, kOpenRefused, kOpenUnreachable};
    for (std::size_t i = 0; i < std::size(answers); ++i) {
        // A handle is zero or greater, so an answer that was not negative would pass for an open
        // port.
        EXPECT_LT(answers[i], 0);
        EXPECT_NE(answers[i], -2) << "-2 is the driver's 'illegal operating system'";
        // Compares each answer with those before it, so each pair is looked at once: 15 pairs for
        // the six answers.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(answers[i], answers[j]);
    }
    EXPECT_EQ(kBasePortUsed, -1) << "the driver reports -1 as a port already in use";
}

TEST(ResultsTest, ReportsNameThePortItsAddressAndWhatWasLost)
{
    // The label begins most of the reports below, so its exact form is checked first.
    const std::string label = PortLabel(3, Address{"printer.example", 9100});
    EXPECT_EQ(label, "net port 3 (printer.example:9100)");
    struct Row {
        std::string Text;
        const char* Expected;
    };
    // The number after the error code is the time allowed, and it shows in the words where time
    // ran out: a look-up that ends with wsa::kTimedOut reads "within 3000 ms" in place of a system
    // error. In ConnectionLostText the last argument adds the promise that the next print connects
    // again. A count of 1 gives "1 byte", while 0 and 57 give "bytes".
    const Row rows[] = {
        {OpenFailedText(label, ConnectFailureWords(ConnectFailure::NotResolved, 11001, 3000)),
         "net port 3 (printer.example:9100): cannot connect: name not resolved (system error 11001)"},
        {ConnectFailureWords(ConnectFailure::NotResolved, wsa::kTimedOut, 3000), "name not resolved within 3000 ms"},
        {ConnectFailureWords(ConnectFailure::Refused, 10061, 3000), "connection refused (system error 10061)"},
        {ConnectFailureWords(ConnectFailure::TimedOut, 10060, 250), "no answer within 250 ms"},
        {ConnectFailureWords(ConnectFailure::Unreachable, 10065, 250), "unreachable (system error 10065)"},
        {ConnectFailureWords(ConnectFailure::LocalFault, 10038, 250),
         "the network library of this computer failed (system error 10038)"},
        {ConnectFailureWords(ConnectFailure::ResolverBusy, 0, 250),
         "name not resolved: 8 look-ups of names already wait for the system's resolver"},
        {ConnectionLostText(label, wsa::kDisconnected, 57, true),
         "net port 3 (printer.example:9100): connection lost (the printer closed the connection), 57 bytes not "
         "sent; the next print connects again"},
        {ConnectionLostText(label, 10054, 1, false),
         "net port 3 (printer.example:9100): connection lost (system error 10054), 1 byte not sent"},
        // keep-alive gave up: a time-out, not a close
        {ConnectionLostText(label, wsa::kTimedOut, 0, true),
         "net port 3 (printer.example:9100): connection lost (the printer stopped answering: timed out (system "
         "error 10060)), 0 bytes not sent; the next print connects again"},
        {ReconnectFailedText(label, "connection refused (system error 10061)", 12),
         "net port 3 (printer.example:9100): cannot connect again: connection refused (system error 10061), 12 "
         "bytes not sent; the next print tries again"},
        {portdriver::DroppedAtCloseText(label, 100, 10000),
         "net port 3 (printer.example:9100): closed with 100 bytes not sent (the printer took nothing for 10000 ms)"},
        {NotOpenText(-1), "Net port handle -1 is not open"},
    };
    // No trace is needed to find the row, as a failure prints both texts in full.
    for (const Row& row : rows)
        EXPECT_EQ(row.Text, row.Expected);
}

TEST(ResultsTest, AFailedRfc2217NegotiationSaysWhatToChange)
{
    struct Row {
        OptionFailure Failure;
        std::int32_t Answer;
        const char* Words;
    };
    // The first two failures are answers of the server that another setting can cure, so they give
    // kOpenBadSettings. With the other two no usable answer came, and the open reports the printer
    // as unreachable.
    const Row rows[] = {
        {OptionFailure::Refused, portdriver::kOpenBadSettings,
         "the server refused RFC 2217 (the Com Port Control option): set the server's port to RFC 2217, or write "
         "protocol = raw under [port 3] in netport.ini"},
        {OptionFailure::SettingsRefused, portdriver::kOpenBadSettings,
         "the server set the line to 9600 bit/s instead of 19200: give the printer a line speed the server's port "
         "can make"},
        {OptionFailure::NoAnswer, portdriver::kOpenUnreachable,
         "no RFC 2217 answer within 3000 ms (a server in raw TCP mode gives none): write protocol = raw under [port "
         "3] in netport.ini, or set the server's port to RFC 2217"},
        {OptionFailure::Lost, portdriver::kOpenUnreachable,
         "the server ended the connection during the RFC 2217 negotiation (the printer closed the connection)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OpenResultOf(row.Failure), row.Answer) << row.Words;
        // All rows get the same arguments, and each wording takes the ones it needs: port 3 for
        // the section to edit, 19200 asked and 9600 set by the server, 3000 ms for the missing
        // answer, and the error for the lost connection.
        EXPECT_EQ(OptionFailureWords(row.Failure, 3, 19200, 9600, 3000, wsa::kDisconnected), row.Words);
    }
}

TEST(PortViewTest, EachModeInWords)
{
    // An entry with nothing set is a raw port that asks for no status, the same defaults a section
    // with just an address gets.
    PortEntry entry;
    EXPECT_EQ(PortModeWords(entry), "raw TCP, no status asked of the printer");
    // Both settings are changed together, so the expected text also shows how the two parts are
    // joined.
    entry.Protocol = LineProtocol::Rfc2217;
    entry.Status = StatusRequests::DleEot;
    EXPECT_EQ(PortModeWords(entry),
              "rfc2217: the server's line set to the driver's line speed, 8N1, DSR and CTS followed as on a COM port; "
              "the printer's own status asked (DLE EOT): offline, paper out, cover open and an error make it not "
              "ready, no answer counts as status unknown");
}

// A port's view as the rows below give it.
PortView View(const Address& target, const char* peer, bool twoWay, bool failed, std::uint32_t failure, bool timedOut,
              std::uint32_t writeTimeoutMs, std::size_t droppedInput = 0)
{
    // Protocol, line state and printer status are not set here and keep the values a new PortView
    // has; the readiness test fills them in after this call.
    PortView view;
    view.Target = target;
    view.Peer = peer;
    view.TwoWay = twoWay;
    view.Failed = failed;
    view.Failure = failure;
    view.TimedOut = timedOut;
    view.WriteTimeoutMs = writeTimeoutMs;
    view.DroppedInput = droppedInput;
    return view;
}

TEST(PortViewTest, HandleStringNamesTheAddressAndTheState)
{
    struct Row {
        PortView View;
        bool Ready;
        const char* Expected;
    };
    const Address ip{"192.168.1.50", 9100};
    const Address name{"printer.example", 9100};
    // The peer is added in brackets where it differs from the target, so a port given by its IP
    // address is named once. A lost connection outranks a stall: the fourth row has both set and
    // speaks of the loss alone. Either one makes the port not ready, while dropped input is
    // mentioned and changes nothing.
    const Row rows[] = {
        {View(ip, "192.168.1.50:9100", false, false, 0, false, 10000), true, "192.168.1.50:9100 connected, one-way"},
        {View(name, "192.168.1.50:9100", true, false, 0, false, 10000), true,
         "printer.example:9100 (192.168.1.50:9100) connected, two-way"},
        {View(ip, "192.168.1.50:9100", false, false, 0, true, 2500), false,
         "192.168.1.50:9100 stalled (nothing taken for 2500 ms), one-way"},
        {View(ip, "192.168.1.50:9100", false, true, wsa::kDisconnected, true, 2500), false,
         "192.168.1.50:9100 connection lost (the printer closed the connection), one-way"},
        {View(Address{"::1", 9100}, "[::1]:9100", false, true, 10054, false, 2500), false,
         "[::1]:9100 connection lost (system error 10054), one-way"},
        {View(ip, "192.168.1.50:9100", true, false, 0, false, 2500, 4096), true,
         "192.168.1.50:9100 connected, two-way, 4096 input bytes dropped"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DescribePort(row.View), row.Expected);
        EXPECT_EQ(IsReadyForOutput(row.View), row.Ready) << row.Expected;
    }
}

// With rfc2217 the port is ready as SERIAL.DLL tells it from its lines (each checked line on,
// ready while no modem state came); with dle-eot, while no known status stops printing.
TEST(PortViewTest, ReadinessFollowsTheCheckedLinesAndThePrintersStatus)
{
    struct Row {
        LineProtocol Protocol;
        bool CheckDsr, CheckCts, ModemKnown;
        std::uint8_t Modem;
        bool Suspended;
        StatusRequests Status;
        PrinterStatus Printer;
        bool Ready;
        const char* Expected;  // after "192.168.1.50:9100 connected, "
    };
    // Known with no trouble set means a printer that is ready. The two copies below each add one
    // condition, and the {} in the table is a status that was never received.
    PrinterStatus ready;
    ready.Known = true;
    PrinterStatus paperOut = ready;
    paperOut.PaperOut = true;
    PrinterStatus nearEnd = ready;
    nearEnd.NearEnd = true;
    // The const matters: cts | dcd is an int, and the braces of a row take it for a std::uint8_t
    // because its value is known when compiling.
    const std::uint8_t dsr = comport::kModemDsr, cts = comport::kModemCts, dcd = comport::kModemDcd;
    // A line counts when it is checked and its state is known. Row 1 is ready with DSR checked
    // because no state has come; row 3 has CTS and DCD on but DSR off, and is not. Output
    // suspended by the server is told in words without making the port unready. In the last row
    // DSR is on, yet paper out alone is enough to hold the output.
    const Row rows[] = {
        {LineProtocol::Rfc2217, true, false, false, 0, false, StatusRequests::None, {}, true,
         "rfc2217 9600 8N1 DSR on CTS off (no modem state yet), one-way"},
        {LineProtocol::Rfc2217, true, false, true, dsr, false, StatusRequests::None, {}, true,
         "rfc2217 9600 8N1 DSR on CTS off (DSR on CTS off DCD off), one-way"},
        {LineProtocol::Rfc2217, true, false, true, cts | dcd, false, StatusRequests::None, {}, false,
         "rfc2217 9600 8N1 DSR on CTS off (DSR off CTS on DCD on), one-way"},
        {LineProtocol::Rfc2217, false, true, true, dsr, false, StatusRequests::None, {}, false,
         "rfc2217 9600 8N1 DSR off CTS on (DSR on CTS off DCD off), one-way"},
        {LineProtocol::Rfc2217, false, false, true, 0, true, StatusRequests::None, {}, true,
         "rfc2217 9600 8N1 DSR off CTS off (DSR off CTS off DCD off), output suspended by the server, one-way"},
        {LineProtocol::Raw, true, true, false, 0, false, StatusRequests::DleEot, ready, true, "printer ready, one-way"},
        {LineProtocol::Raw, true, true, false, 0, false, StatusRequests::DleEot, paperOut, false,
         "printer paper out, one-way"},
        {LineProtocol::Raw, true, true, false, 0, false, StatusRequests::DleEot, nearEnd, true,
         "printer paper near its end, one-way"},
        {LineProtocol::Raw, true, true, false, 0, false, StatusRequests::DleEot, {}, true,
         "printer status unknown (no answer), one-way"},
        {LineProtocol::Rfc2217, true, false, true, dsr, false, StatusRequests::DleEot, paperOut, false,
         "rfc2217 9600 8N1 DSR on CTS off (DSR on CTS off DCD off), printer paper out, one-way"},
    };
    for (const Row& row : rows) {
        // The connection itself is good in every row, neither lost nor stalled, so the result
        // depends on the lines and the printer's status alone.
        PortView view = View(Address{"192.168.1.50", 9100}, "192.168.1.50:9100", false, false, 0, false, 10000);
        view.Protocol = row.Protocol;
        // Set for raw rows too, whose expected texts show no line speed.
        view.LineSpeed = 9600;
        view.CheckDsr = row.CheckDsr;
        view.CheckCts = row.CheckCts;
        view.Line.ModemKnown = row.ModemKnown;
        view.Line.Modem = row.Modem;
        view.Line.Suspended = row.Suspended;
        view.Status = row.Status;
        // Set in all rows, also where Status is None; those texts must still say nothing about the
        // printer's own status.
        view.StatusAsked = true;
        view.Printer = row.Printer;
        // The shared beginning is put in front here, which keeps the rows down to the part that
        // differs.
        EXPECT_EQ(DescribePort(view), std::string("192.168.1.50:9100 connected, ") + row.Expected);
        EXPECT_EQ(IsReadyForOutput(view), row.Ready) << row.Expected;
    }
}

}  // namespace
}  // namespace netport
