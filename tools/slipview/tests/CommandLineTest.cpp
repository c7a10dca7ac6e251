// The command line and the bounded input reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/InputReader.h"

using namespace slipview;

namespace {

// Runs argument lists through ParseCommandLine and checks the Options it fills in or the error it
// gives on refusal, then checks how ReadStream and ReadInput handle sizes around a limit and a
// missing file. The command line tests are tables: a row holds the arguments and what they should
// give, and the loop parses it into a new Options and error, so nothing carries over between rows.
// Refused rows leave the loop body before the options are compared, so their remaining columns are
// only fillers. StandardInputNotice works on parsed Options and so is called after a successful
// parse.
TEST(CommandLine, ReadsEachForm)
{
    struct Row {
        std::vector<std::string> Args;
        bool Ok;
        bool Transcript;
        const char* Png;
        const char* Input;
    };
    // With no arguments the input is "-" and the transcript is on. A picture alone turns the
    // transcript off, and --transcript brings it back beside the picture. After "--" the next
    // argument is a file name even if it looks like an option.
    const Row rows[] = {
        {{}, true, true, "", "-"},
        {{"cap.bin"}, true, true, "", "cap.bin"},
        {{"--png", "out.png", "cap.bin"}, true, false, "out.png", "cap.bin"},
        {{"--png=out.png", "--transcript", "-"}, true, true, "out.png", "-"},
        {{"--", "--png"}, true, true, "", "--png"},
        {{"--png"}, false, false, "", ""},        // no file name
        {{"--png="}, false, false, "", ""},       // empty file name
        {{"--bogus"}, false, false, "", ""},      // unknown option
        {{"a.bin", "b.bin"}, false, false, "", ""},  // two inputs
    };
    for (const Row& r : rows) {
        Options o;
        std::string error;
        const bool ok = ParseCommandLine(r.Args, o, error);
        // The assertion ends the whole test at the first row with the wrong outcome, since the
        // checks below depend on it.
        ASSERT_EQ(ok, r.Ok) << testing::PrintToString(r.Args) << " " << error;
        if (!ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o.Transcript, r.Transcript) << testing::PrintToString(r.Args);
        EXPECT_EQ(o.PngPath, r.Png) << testing::PrintToString(r.Args);
        EXPECT_EQ(o.Input, r.Input) << testing::PrintToString(r.Args);
    }
}

TEST(CommandLine, ReadsTheVirtualPrinterAndItsSettings)
{
    struct Row {
        std::vector<std::string> Args;
        const char* Error;  // a part of the error; nullptr: accepted
        const char* Host;
        unsigned Port;
        const char* Pty;
        // Signed, so that -1 can mean no stall while 0 stays a real value: --stall-after=0 is one
        // of the accepted rows.
        long StallAfter;  // -1: no stall
        unsigned StallMs;
    };
    const unsigned d = kDefaultStallMs;
    const Row rows[] = {
        {{"--listen", "9100"}, nullptr, "127.0.0.1", 9100, "", -1, d},
        {{"--listen=0"}, nullptr, "127.0.0.1", 0, "", -1, d},
        {{"--listen", "0.0.0.0:9100", "--out", "slips"}, nullptr, "0.0.0.0", 9100, "", -1, d},
        {{"--listen", "localhost:65535"}, nullptr, "localhost", 65535, "", -1, d},
        {{"--listen", "[::1]:9100", "--stall-after", "300"}, nullptr, "::1", 9100, "", 300, d},
        {{"--pty", "prefix/dosdevices/com5", "--stall-after=0", "--stall-for", "1500"}, nullptr, "127.0.0.1", 0,
         "prefix/dosdevices/com5", 0, 1500},
        {{"--listen", "65536"}, "PORT from 0 to 65535", "", 0, "", -1, d},
        {{"--listen", "printer:"}, "PORT from 0 to 65535", "", 0, "", -1, d},
        {{"--listen", ":9100"}, "PORT from 0 to 65535", "", 0, "", -1, d},
        {{"--listen", "::1:9100"}, "an IPv6 address goes in brackets", "", 0, "", -1, d},
        {{"--listen", "[::1]9100"}, "write [IPV6]:PORT", "", 0, "", -1, d},
        {{"--listen"}, "--listen needs a value", "", 0, "", -1, d},
        {{"--listen", "9100", "--pty", "com5"}, "one virtual printer at a time", "", 0, "", -1, d},
        {{"--listen", "9100", "capture.bin"}, "reads no file", "", 0, "", -1, d},
        {{"--listen", "9100", "--png", "a.png"}, "one picture per slip with --out DIR", "", 0, "", -1, d},
        {{"--stall-after", "10", "capture.bin"}, "are for a virtual printer", "", 0, "", -1, d},
        {{"--listen", "9100", "--stall-for", "10"}, "--stall-for needs --stall-after", "", 0, "", -1, d},
        {{"--listen", "9100", "--stall-after", "ten"}, "number of bytes", "", 0, "", -1, d},
        {{"--listen", "9100", "--stall-after", "1", "--stall-for", "0"}, "milliseconds from 1 to", "", 0, "", -1, d},
        {{"--out"}, "--out needs a value", "", 0, "", -1, d},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.Args));
        Options o;
        std::string error;
        const bool ok = ParseCommandLine(r.Args, o, error);
        if (r.Error != nullptr) {
            EXPECT_FALSE(ok);
            // Only a part of the message is compared, so the wording around it may change. EXPECT
            // lets the remaining rows run after a mismatch.
            EXPECT_NE(error.find(r.Error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_TRUE(o.Live());
        // No row here passes --transcript, so it is the virtual printer that must turn it on.
        EXPECT_TRUE(o.Transcript) << "a virtual printer always writes its transcript";
        EXPECT_EQ(o.PtyLink, r.Pty);
        // Host and port are compared for --listen rows only; in the --pty row these two columns
        // are not looked at.
        if (o.Listen) {
            EXPECT_EQ(o.ListenAt.Host, r.Host);
            EXPECT_EQ(o.ListenAt.Port, r.Port);
        }
        // Stall is a flag of its own because a count of 0 is valid: --stall-after=0 must give true
        // here, and -1 in the table must give false.
        EXPECT_EQ(o.Stall, r.StallAfter >= 0);
        if (o.Stall) {
            EXPECT_EQ(o.StallAfter, static_cast<std::size_t>(r.StallAfter));
        }
        // Compared without a stall too: a row without --stall-for must still hold kDefaultStallMs.
        EXPECT_EQ(o.StallMs, r.StallMs);
        // Passing true for the terminal is the case in which a plain run would give the notice, so
        // the empty answer comes from the virtual printer.
        EXPECT_EQ(StandardInputNotice(o, true), "") << "a virtual printer reads no standard input";
    }
    // --out is not tied to a virtual printer: with a file it is accepted and must not make the
    // options live.
    Options o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--out", "slips", "capture.bin"}, o, error)) << "pictures per slip of a file";
    EXPECT_EQ(o.OutDir, "slips");
    EXPECT_FALSE(o.Live());
}

// --paper 58|80 and --columns N choose the paper; the SP-298's slip unless told.
TEST(CommandLine, ReadsThePaper)
{
    struct Row {
        std::vector<std::string> Args;
        int Dots;        // 0: refused
        int FontBColumns;
    };
    // The widths show how the columns are rounded: 576 dots hold 64 columns of 9 dots, while 384
    // dots hold 42 of them and leave 6 dots over. With --columns 48 the paper is 480 dots, 10 for
    // each column.
    const Row rows[] = {
        {{}, 400, 40},
        {{"--paper", "80"}, 576, 64},
        {{"--paper=58"}, 384, 42},
        {{"--columns", "48"}, 480, 48},
        {{"--paper", "76"}, 0, 0},
        {{"--paper"}, 0, 0},
        {{"--columns", "0"}, 0, 0},
        {{"--columns", "100000"}, 0, 0},
    };
    for (const Row& r : rows) {
        Options o;
        std::string error;
        const bool ok = ParseCommandLine(r.Args, o, error);
        ASSERT_EQ(ok, r.Dots != 0) << testing::PrintToString(r.Args) << " " << error;
        if (!ok) {
            // The message must name the option at fault. Args[0] exists because the one row
            // without arguments is accepted; a new refused row needs at least one argument.
            EXPECT_NE(error.find(r.Args[0]), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(o.OnPaper.Dots, r.Dots);
        EXPECT_EQ(o.OnPaper.Columns(1), r.FontBColumns);
    }
}

TEST(CommandLine, ReadsTheServersStateConnectionsAndWebPage)
{
    struct Row {
        std::vector<std::string> Args;
        const char* Error;  // a part of the error; nullptr: accepted
        PrinterState State;
        unsigned IdleS;
        unsigned MaxConnections;
        const char* WebHost;  // nullptr: no page
        unsigned WebPort;
    };
    const PrinterState ready = PrinterState::Ready;
    const unsigned idle = kDefaultIdleTimeoutS;
    const unsigned most = kDefaultMaxConnections;
    // Both ends of each range are tried from both sides where possible: 0 and 86400 seconds pass
    // and 86401 fails, 1 and 256 connections pass and 0 and 257 fail. The first --pty row still
    // expects the default timeout and connection count, although giving --idle-timeout together
    // with --pty is refused.
    const Row rows[] = {
        {{"--listen", "0"}, nullptr, ready, idle, most, nullptr, 0},
        {{"--listen", "0", "--state", "paper-out", "--idle-timeout", "0", "--max-connections=1"}, nullptr,
         PrinterState::PaperOut, 0, 1, nullptr, 0},
        {{"--pty", "com5", "--state=cover-open", "--state-file", "state", "--web", "8080"}, nullptr,
         PrinterState::CoverOpen, idle, most, "127.0.0.1", 8080},
        {{"--listen", "0", "--web", "0.0.0.0:0", "--idle-timeout", "86400", "--max-connections", "256"}, nullptr,
         ready, 86400, 256, "0.0.0.0", 0},
        {{"--listen", "0", "--state", "jammed"}, "give one of ready|paper-out|", ready, 0, 0, nullptr, 0},
        {{"--listen", "0", "--idle-timeout", "86401"}, "seconds from 0 (none) to 86400", ready, 0, 0, nullptr, 0},
        {{"--listen", "0", "--max-connections", "0"}, "a number from 1 to 256", ready, 0, 0, nullptr, 0},
        {{"--listen", "0", "--max-connections", "257"}, "a number from 1 to 256", ready, 0, 0, nullptr, 0},
        {{"--listen", "0", "--web", "::1:80"}, "--web ::1:80: an IPv6 address goes in brackets", ready, 0, 0, nullptr,
         0},
        {{"--state", "ready", "capture.bin"}, "are for a virtual printer", ready, 0, 0, nullptr, 0},
        {{"--web", "8080"}, "are for a virtual printer", ready, 0, 0, nullptr, 0},
        {{"--pty", "com5", "--idle-timeout", "5"}, "are for --listen", ready, 0, 0, nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.Args));
        Options o;
        std::string error;
        const bool ok = ParseCommandLine(r.Args, o, error);
        if (r.Error != nullptr) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(r.Error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(o.State, r.State);
        EXPECT_EQ(o.IdleTimeoutS, r.IdleS);
        EXPECT_EQ(o.MaxConnections, r.MaxConnections);
        EXPECT_EQ(o.Web, r.WebHost != nullptr);
        if (o.Web) {
            EXPECT_EQ(o.WebAt.Host, r.WebHost);
            EXPECT_EQ(o.WebAt.Port, r.WebPort);
        }
    }
}

TEST(CommandLine, SaysItReadsStandardInputOnlyWhenItWouldWaitSilently)
{
    struct Row { std::vector<std::string> Args; bool Terminal; bool Notice; };
    // The notice needs three things: a terminal, no input named, and a run that reads input at
    // all. No arguments and "-" both mean standard input, yet only the first gives a notice, so
    // the value of Input alone cannot decide it.
    const Row rows[] = {
        {{}, true, true},                       // a person typed just "slipview"
        {{"--png", "out.png"}, true, true},
        {{}, false, false},                     // a pipe: the bytes are on their way
        {{"-"}, true, false},                   // standard input asked for by name
        {{"cap.bin"}, true, false},
        {{"--help"}, true, false},
    };
    for (const Row& r : rows) {
        Options o;
        std::string error;
        ASSERT_TRUE(ParseCommandLine(r.Args, o, error)) << error;
        // The terminal state is passed in, so the result does not depend on where the tests run.
        const std::string notice = StandardInputNotice(o, r.Terminal);
        EXPECT_EQ(!notice.empty(), r.Notice) << testing::PrintToString(r.Args) << " terminal " << r.Terminal;
        if (r.Notice) {
            EXPECT_NE(notice.find("reading the printer's bytes from standard input"), std::string::npos) << notice;
        }
    }
}

// Lets unique_ptr close the file on every way out of the loop body, also when an assertion returns
// early. unique_ptr does not call it for a null pointer, so a failed tmpfile is not closed.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

TEST(InputReader, ReadsUpToTheLimitAndRefusesMore)
{
    // Empty, small, exactly at the limit and one byte over it: 70000 must pass and 70001 must
    // fail.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{70000}, std::size_t{70001}}) {
        std::unique_ptr<std::FILE, FileClose> f(std::tmpfile());
        ASSERT_TRUE(f);
        const std::string content(size, 'x');
        std::fwrite(content.data(), 1, content.size(), f.get());
        // Needed between writing and reading the same stream: it moves back to the start, where
        // the reader has to begin, and C requires a reposition or flush before the change to
        // reading.
        std::rewind(f.get());
        std::string bytes, error;
        const bool ok = ReadStream(f.get(), "test", 70000, bytes, error);
        EXPECT_EQ(ok, size <= 70000) << size;
        // A refused stream must leave no bytes behind, not the first 70000 of them, so a caller
        // cannot take a cut input for a whole one.
        EXPECT_EQ(bytes.size(), ok ? size : 0u) << size;
        if (!ok) {
            EXPECT_NE(error.find("more than 70000 bytes"), std::string::npos) << error;
        }
    }
}

TEST(InputReader, NamesAMissingFile)
{
    std::string bytes, error;
    // The directory is missing as well, so the open fails before the limit of 10 bytes can matter.
    EXPECT_FALSE(ReadInput("no-such-dir/no-such-file.bin", 10, bytes, error));
    EXPECT_NE(error.find("no-such-file.bin"), std::string::npos) << error;
}

}  // namespace
