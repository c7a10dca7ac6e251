// (d) Hostile input, one call at a time on the open printers, each with its documented answer:
// - random bytes (any command, incomplete ones included) print and answer true;
// - a 16 MB buffer and a buffer with a command every few bytes arrive to the byte;
// - odd handles (0, -1, a closed handle, 9999, the extremes) answer as invalid handles do:
//   prints false (true for length 0), GetStatus sets only NotReady, every call but Done reports
//   3654 "Illegal printer handle N", and no port hears of them;
// - a null data address with a positive length, and negative lengths, answer false without
//   reaching the printer (length 0 answers true);
// - GetStatus with Size 0 or negative writes nothing; with 1 to 7 bytes only those; with a
//   huge record all of it, zero from byte 8 on;
// - device numbers count by their low byte, one without binding does not open;
// and after each hostile print, and at the end, every printer prints a numbered buffer whole.
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "diagnostics/ErrorCodes.h"
#include "tests/soak/ExactPrint.h"
#include "tests/soak/GuardedCall.h"
#include "tests/soak/NumberedPrint.h"
#include "tests/soak/Parts.h"
#include "tests/soak/StatusCheck.h"
#include "tests/soak/Stopwatch.h"

namespace soak {
namespace {

using diagnostics::kIllegalHandleCode;
constexpr std::size_t kHugeBuffer = 16000000;   // 16 MB, within what a capture port keeps
constexpr std::int32_t kHugeRecord = 16 << 20;  // a 16 MiB status record
// A write past the end of a record lands in these 16 bytes, and since the tests compare the whole
// vector, guards included, it shows up as a difference instead of corrupting the heap unseen.
constexpr std::size_t kGuardBytes = 16;
// One fill alone would miss faults: a byte that should become zero but is never written looks
// right in a record filled with 00, and only the FF fill shows it; a stray FF is seen only over
// 00.
const std::uint8_t kFills[] = {0x00, 0xFF};
// Its length bounds what the tables may ask for: the odd handles print 4 bytes of it, and the
// length rows use it only with zero or negative lengths. A row with a longer positive length must
// have NullData set or a bigger array here.
const std::uint8_t kSomeData[] = {'A', 'B', 'C', 'D'};

// A status record of the host's, with guard bytes after it.
struct HostRecord {
    std::vector<std::uint8_t> Bytes;

    // The vector has at least 8 bytes before the guards, so a full status record fits even when
    // the size given is 0 or negative. The size then overwrites the first four fill bytes. With
    // size 5 and fill FF that makes 24 bytes: 05 00 00 00 followed by twenty FF.
    HostRecord(std::int32_t size, std::uint8_t fill)
        : Bytes(static_cast<std::size_t>(size > 8 ? size : 8) + kGuardBytes, fill)
    {
        std::memcpy(Bytes.data(), &size, sizeof size);
    }
    // The pointer leads into Bytes, so it holds only while this record lives and the vector is not
    // resized. A copy of a HostRecord has its own bytes, which lets the tests keep a copy as the
    // expected result.
    StatusRecord* Record() { return reinterpret_cast<StatusRecord*>(Bytes.data()); }
};

// ValidHandle picks the handle for the call, the one of printer 0 or 9999. Size goes into the
// record's Size field and also sets how much memory lies behind it.
struct StatusRow {
    const char* Why;
    bool ValidHandle;
    std::int32_t Size;
};

// What GetStatus writes, by record size: nothing for 0 and negative sizes; on an open printer
// the first Size bytes of the status; on an invalid handle only NotReady, and only into a
// record that has that byte.
const StatusRow kStatusRows[] = {
    {"Size 0 writes nothing", true, 0},
    {"a negative Size writes nothing", true, -1},
    {"the most negative Size writes nothing", true, INT_MIN},
    {"a 1-byte record gets its Size byte only", true, 1},
    {"a 4-byte record gets its Size only", true, 4},
    {"a 5-byte record gets NotReady too", true, 5},
    {"a 7-byte record stops before ModelFlag", true, 7},
    {"the plain 8-byte record", true, 8},
    {"a 9-byte record gets a zero byte 8", true, 9},
    {"a 4 KiB record is zero from byte 8", true, 4096},
    {"a 16 MiB record is zero from byte 8", true, kHugeRecord},
    {"invalid handle, Size 0: nothing", false, 0},
    {"invalid handle, negative Size: nothing", false, -1},
    {"invalid handle, 4-byte record: nothing", false, 4},
    {"invalid handle, 5-byte record: NotReady only", false, 5},
    {"invalid handle, 8-byte record: NotReady only", false, 8},
    {"invalid handle, 4 KiB record: NotReady only", false, 4096},
};

// Answer is what both print exports must give for the row. Whatever the answer, no row may leave a
// trace on a port, not even the length 0 rows that answer true.
struct LengthRow {
    const char* Why;
    bool NullData;
    std::int32_t Length;
    bool Answer;
};

const LengthRow kLengthRows[] = {
    {"null data, positive length", true, 10, false},
    {"null data, length 0", true, 0, true},
    {"null data, negative length", true, -5, false},
    {"length -1", false, -1, false},
    {"the most negative length", false, INT_MIN, false},
    {"length 0", false, 0, true},
};

// The steps share one set of open printers and run strictly one after another. Probe ties them
// together: it follows the hostile calls and shows that they left nothing behind that spoils a
// later print.
class HostileInput {
public:
    explicit HostileInput(PartContext& context) : context_(context), host_(context.Host), random_(context.Seeds.Fork())
    {
    }

    // The steps need open printers, so a failed Open ends the run at once with its problem
    // recorded. HugeBuffers reopens the printers midway, which is why each step takes handles from
    // Printer() anew and none is kept from one step to the next.
    void Run()
    {
        if (!Open())
            return;
        RandomBytes(context_.Settings.Count(400, 100));
        HugeBuffers();
        DenseCommands(context_.Settings.Count(65536, 16384));
        OddHandles();
        BadLengths();
        StatusSizes();
        // This has to follow OddHandles, which does the counting. Six handles with nine calls each
        // (four prints, two GetStatus, CancelPrint, OpenDrawer, Done) give 54, or 0 if the spare
        // device did not open.
        context_.Found.Figure("d", std::to_string(oddCalls_) + " calls with odd handles; " +
                                       std::to_string(sizeof kLengthRows / sizeof kLengthRows[0]) +
                                       " odd lengths through both print exports on two printers; " +
                                       std::to_string(sizeof kStatusRows / sizeof kStatusRows[0]) +
                                       " status record sizes, each filled with 00 and FF");
        OddDeviceNumbers();
        for (int printer = 0; printer < SoakHost::kPrinters; ++printer)
            Probe(printer, "at the end of the hostile input");
        host_.ClosePrinters();
    }

private:
    bool Open()
    {
        std::string error;
        if (host_.OpenPrinters(error))
            return true;
        context_.Found.Problem("d", error);
        return false;
    }

    // The reference belongs to the host's current set of printers. After ClosePrinters and a new
    // Open, ask again instead of using a handle read earlier.
    const SoakPrinter& Printer(int printer) const { return host_.Printers[static_cast<std::size_t>(printer)]; }

    std::string Where(int printer) const
    {
        return "printer " + std::to_string(printer) + " (" + Printer(printer).Capture->FileName + ")";
    }

    // Prints bytes that must arrive to the byte.
    void PrintExactly(int printer, const ExpectedPrint& print, const std::string& what)
    {
        // The qualifier is needed: inside the class the plain name finds this member first and
        // hides the function of the namespace. An empty answer means that the bytes arrived as
        // expected.
        const std::string wrong = soak::PrintExactly(host_, Printer(printer), print);
        context_.Found.Check(wrong.empty(), "d", Where(printer) + ", " + what + ": " + wrong);
    }

    // The printer still prints a numbered buffer whole and reports an idle status.
    void Probe(int printer, const std::string& after)
    {
        // The second field keeps the buffers of this part apart: 0 for probes, 1 for the huge
        // buffers, 2 for the dense ones. probes_ goes up with each probe on whichever printer, so
        // no two probes of a run have the same id.
        const BufferId id{'D', 0, printer, probes_++};
        PrintExactly(printer, MakeNumberedPrint(id, Printer(printer).Profile, random_, PrintMix{true, true, false}),
                     "numbered buffer " + after);
        std::string problem;
        context_.Found.Check(CheckStatus(host_, Printer(printer).Handle, PortState{}, 8, 0xFF, problem), "d",
                             Where(printer) + " " + after + ": " + problem);
    }

    // Random bytes may stop in the middle of a command, so each buffer is followed at once by a
    // probe on the same printer. If the driver carried the unfinished command over into the next
    // call, the start of the numbered buffer would be lost and the probe would fail.
    void RandomBytes(int count)
    {
        context_.Dog.Beat("(d) random bytes");
        const Stopwatch clock;
        std::size_t total = 0;
        for (int n = 0; n < count; ++n) {
            const int printer = random_.Below(SoakHost::kPrinters);
            // About one buffer in ten is drawn from the range up to 65536 bytes, the others from
            // the range up to 4096. The lower bound of 1 keeps out length 0, which BadLengths
            // covers.
            std::string bytes(
                static_cast<std::size_t>(random_.Percent(10) ? random_.Between(1, 65536) : random_.Between(1, 4096)),
                '\0');
            for (char& byte : bytes)
                byte = static_cast<char>(random_.Byte());
            // A pause command could ask for hours of waiting: random bytes never hold one.
            for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
                if (bytes[i] == '\x1B' && bytes[i + 1] == 'W')
                    bytes[i + 1] = 'X';
            total += bytes.size();
            // The last argument chooses the export, true for Printing and false for
            // PrintingWithRes, so about half of the buffers go through each. What the bytes turn
            // into on the port is not compared here; only the answer counts.
            const PrintAnswer answer = GuardedPrint(host_.Driver, Printer(printer).Handle, bytes, random_.Percent(50));
            if (answer.Raised)
                context_.Found.Problem("d", Where(printer) + ": a print of random bytes raised " + answer.What);
            else
                context_.Found.Check(answer.Answer, "d", Where(printer) + ": a print of random bytes answered false");
            Probe(printer, "after " + std::to_string(bytes.size()) + " random bytes");
        }
        char figure[128];
        // The time covers making the buffers and the probes as well as the random prints, while
        // the megabytes count the random bytes alone. The figure is therefore no measure of print
        // speed.
        std::snprintf(figure, sizeof figure,
                      "%d buffers of random bytes (%.2f MB) with a numbered buffer after each: %.2f s", count,
                      static_cast<double>(total) / 1e6, clock.Seconds());
        context_.Found.Figure("d", figure);
    }

    void HugeBuffers()
    {
        // One printer of each port driver, freshly opened so that its port has room for it all.
        for (int printer : {0, 1}) {
            context_.Dog.Beat("(d) a 16 MB buffer");
            host_.ClosePrinters();
            if (!Open())
                return;
            const BufferId id{'D', 1, printer, 0};
            const ExpectedPrint print = MakeLongText(id, Printer(printer).Profile, kHugeBuffer);
            const Stopwatch clock;
            PrintExactly(printer, print, "a 16 MB buffer");
            char figure[128];
            // The clock was started after the text was made, but it also covers the comparison
            // inside PrintExactly. The probe comes later and is not in it. If 4 seconds have
            // passed, 16,000,000 bytes give 4.0 MB/s.
            std::snprintf(figure, sizeof figure, "a 16 MB buffer on %s: %.2f s, %.1f MB/s", Where(printer).c_str(),
                          clock.Seconds(), static_cast<double>(kHugeBuffer) / 1e6 / clock.Seconds());
            context_.Found.Figure("d", figure);
            Probe(printer, "after a 16 MB buffer");
        }
        // The large captures are given up here so that the steps that follow work on freshly
        // opened printers. This changes the handles' owners too: nothing read from Printer()
        // before this point may be used after it.
        host_.ClosePrinters();
        Open();
    }

    // Each printer gets a buffer of its own, made for its profile, and must deliver it to the
    // byte. The time in the figure includes making the buffers.
    void DenseCommands(int size)
    {
        context_.Dog.Beat("(d) dense commands");
        const Stopwatch clock;
        for (int printer = 0; printer < SoakHost::kPrinters; ++printer) {
            const BufferId id{'D', 2, printer, 0};
            PrintExactly(printer,
                         MakeDenseCommands(id, Printer(printer).Profile, random_, static_cast<std::size_t>(size)),
                         "a buffer with a command every few bytes");
        }
        char figure[128];
        std::snprintf(figure, sizeof figure,
                      "%d-byte buffers with a command every 1 to 4 bytes on four printers: %.2f s", size,
                      clock.Seconds());
        context_.Found.Figure("d", figure);
    }

    // Everything the ports hold: bytes and log lines of every port in use.
    std::vector<std::int32_t> PortTraces() const
    {
        // Two figures are kept for each port of both capture drivers, in a fixed order, so that
        // two traces can be compared with ==. A port added beyond kSpareNoEscDevice would go
        // unwatched until the loop bound is raised.
        std::vector<std::int32_t> traces;
        for (const CapturePorts* ports : {&host_.Capture, &host_.CaptureNoEsc})
            for (std::int32_t port = 0; port <= SoakHost::kSpareNoEscDevice; ++port) {
                traces.push_back(ports->GetBytes(port, nullptr, 0));
                traces.push_back(ports->GetLogCount(port));
            }
        return traces;
    }

    // Runs a call with an odd handle (only the driver call inside the guard); checks its
    // answer, the report it makes and that no port heard of it.
    void OddHandleCall(std::int32_t handle, const std::string& name, bool reports, const std::function<void()>& call,
                       const std::function<std::string()>& verdict)
    {
        const std::string where = name + " with handle " + std::to_string(handle);
        ++oddCalls_;
        // Both snapshots must be taken right before the call, since the checks below judge only
        // the difference. Another driver call in between would be blamed on this one.
        const std::vector<std::int32_t> traces = PortTraces();
        const std::int32_t reportsBefore = host_.Errors.ReportCount();
        std::string what;
        // After a raise the verdict is not asked, because the variables it reads may not have been
        // set by the call.
        if (!Guarded(call, what)) {
            context_.Found.Problem("d", where + " raised " + what);
            return;
        }
        // The verdict reads, by reference, what the call has just stored, so it may run only after
        // the guarded call has returned.
        const std::string wrong = verdict();
        context_.Found.Check(wrong.empty(), "d", where + ": " + wrong);
        context_.Found.Check(PortTraces() == traces, "d", where + " reached a port");
        // The difference must be exactly 1 for the calls that report and 0 for Done. With 7
        // reports before and 9 after, made is 2, and the check fails even if both reports are
        // right.
        const std::int32_t made = host_.Errors.ReportCount() - reportsBefore;
        // Check hands its condition back. When the count is wrong the function stops here, because
        // the report read below might not belong to this call; when none was due there is nothing
        // to read.
        if (!context_.Found.Check(made == (reports ? 1 : 0), "d",
                                  where + " made " + std::to_string(made) + " reports where " + (reports ? "1" : "0") +
                                      " was due") ||
            !reports)
            return;
        std::int32_t code = 0;
        std::string text;
        // The text only has to contain this phrase, so words around it do not matter. The handle
        // must appear in signed decimal form, for example "Illegal printer handle -1".
        const std::string due = "Illegal printer handle " + std::to_string(handle);
        context_.Found.Check(host_.Errors.Report(0, code, text) && code == kIllegalHandleCode &&
                                 text.find(due) != std::string::npos,
                             "d",
                             where + " reported " + std::to_string(code) + " \"" + text + "\" where " +
                                 std::to_string(kIllegalHandleCode) + " \"" + due + "\" was due");
    }

    void OddHandles()
    {
        context_.Dog.Beat("(d) odd handles");
        // The spare device serves to get a handle that was once valid: it is opened, then closed
        // with Done before the loop begins. The printers under test are not touched, so their
        // handles stay good for the probes at the end.
        const std::int32_t closed = host_.Driver.InitPrinter(SoakHost::kSpareDevice);
        if (!context_.Found.Check(closed > 0, "d", "device number 4 does not open"))
            return;
        host_.Driver.Done(closed);
        const testhost::DriverExports& driver = host_.Driver;
        // CancelPrint, OpenDrawer and Done give no result to judge. For them the report count and
        // the port traces in OddHandleCall are the whole test.
        const auto nothing = [] { return std::string(); };
        for (const std::int32_t handle : {0, -1, closed, 9999, INT_MIN, INT_MAX}) {
            for (const std::int32_t length : {4, 0})
                for (const bool printing : {false, true}) {
                    // Any nonzero answer counts as true. Length 4 must give 0 and length 0 must
                    // give nonzero, yet both must make a report, as the true passed to
                    // OddHandleCall demands.
                    Bool8 answer = 2;
                    const auto print = printing ? driver.Printing : driver.PrintingWithRes;
                    OddHandleCall(
                        handle,
                        std::string(printing ? "Printing" : "PrintingWithRes") + " of " + std::to_string(length) +
                            " bytes",
                        true, [&] { answer = print(handle, kSomeData, length); },
                        [&] {
                            return (answer != 0) == (length == 0) ? std::string()
                                                                  : "answered " + std::to_string(answer);
                        });
                }
            for (std::uint8_t fill : kFills) {
                HostRecord record(8, fill);
                // The copy is taken before the call and changed in one byte. Comparing all bytes
                // then proves both that NotReady became 1 and that Size, the other status bytes
                // and the guards kept their values.
                HostRecord due = record;
                due.Bytes[offsetof(StatusRecord, NotReady)] = 1;
                OddHandleCall(
                    handle, "GetStatus", true, [&] { driver.GetStatus(handle, record.Record()); },
                    [&] {
                        return record.Bytes == due.Bytes ? std::string() : "gave " + StatusText(record.Bytes.data(), 8);
                    });
            }
            OddHandleCall(handle, "CancelPrint", true, [&] { driver.CancelPrint(handle); }, nothing);
            OddHandleCall(handle, "OpenDrawer", true, [&] { driver.OpenDrawer(handle); }, nothing);
            // Done is the one call that must stay silent on an invalid handle. For the closed
            // handle this is a second Done after the one above.
            OddHandleCall(handle, "Done", false, [&] { driver.Done(handle); }, nothing);
        }
        for (int printer = 0; printer < SoakHost::kPrinters; ++printer)
            Probe(printer, "after calls with odd handles");
    }

    void BadLengths()
    {
        context_.Dog.Beat("(d) null data and negative lengths");
        // Printers 0 and 1 stand for the two port drivers, as in HugeBuffers, so the refusal is
        // tried on both.
        for (int printer : {0, 1}) {
            const SoakPrinter& target = Printer(printer);
            for (const LengthRow& row : kLengthRows) {
                const std::string where = Where(printer) + ", " + row.Why;
                // One snapshot serves both exports of the row. If the check after the inner loop
                // fails, either of the two prints may have reached the port.
                const std::vector<std::int32_t> traces = PortTraces();
                for (bool printing : {false, true}) {
                    const PrintAnswer answer = GuardedPrint(host_.Driver, target.Handle,
                                                            row.NullData ? nullptr : kSomeData, row.Length, printing);
                    if (answer.Raised)
                        context_.Found.Problem("d", where + ": the print raised " + answer.What);
                    else
                        context_.Found.Check(answer.Answer == row.Answer, "d",
                                             where + ": " + (printing ? "Printing" : "PrintingWithRes") + " answered " +
                                                 (answer.Answer ? "true" : "false"));
                }
                context_.Found.Check(PortTraces() == traces, "d", where + ": the print reached the port");
            }
            Probe(printer, "after null data and negative lengths");
        }
    }

    void StatusSizes()
    {
        context_.Dog.Beat("(d) status record sizes");
        const std::int32_t handle = Printer(0).Handle;
        for (const StatusRow& row : kStatusRows)
            for (std::uint8_t fill : kFills) {
                HostRecord record(row.Size, fill);
                // The expected record starts as a copy of the untouched one, so a byte that no
                // branch below changes must keep its fill. For sizes 0 and below no branch
                // applies, and the entire record has to stay as it was.
                HostRecord due = record;
                // For Size 5 on the open printer the expected status covers bytes 0 to 4, up to
                // and including NotReady, and bytes 5 to 23 must still hold the fill. For Size 9
                // byte 8 must be zero, which only the FF fill can show.
                if (row.ValidHandle && row.Size > 0) {
                    const std::vector<std::uint8_t> status = ExpectedStatus(PortState{}, row.Size);
                    std::memcpy(due.Bytes.data(), status.data(), status.size());
                } else if (!row.ValidHandle && row.Size > static_cast<std::int32_t>(offsetof(StatusRecord, NotReady))) {
                    // NotReady lies just behind the four bytes of Size, so a 4-byte record does
                    // not have it and stays unchanged, while a 5-byte record gets a 1 in its last
                    // byte.
                    due.Bytes[offsetof(StatusRecord, NotReady)] = 1;
                }
                std::string what;
                const std::int32_t used = row.ValidHandle ? handle : 9999;
                if (!Guarded([&] { host_.Driver.GetStatus(used, record.Record()); }, what)) {
                    context_.Found.Problem("d", std::string("GetStatus, ") + row.Why + ": raised " + what);
                    continue;
                }
                // The search stops at the first difference, so k equal to the vector's size means
                // that all bytes agree. A k at or past the row's Size points to a write outside
                // the record, as with byte 9 of a 9-byte record.
                std::size_t k = 0;
                while (k < due.Bytes.size() && record.Bytes[k] == due.Bytes[k])
                    ++k;
                char detail[96] = "";
                if (k < due.Bytes.size())
                    std::snprintf(detail, sizeof detail, ": byte %zu is %02X where %02X was due (filled with %02X)", k,
                                  record.Bytes[k], due.Bytes[k], fill);
                context_.Found.Check(k == due.Bytes.size(), "d", std::string("GetStatus, ") + row.Why + detail);
            }
    }

    void OddDeviceNumbers()
    {
        context_.Dog.Beat("(d) odd device numbers");
        // The last three rows need printer 0 to be open still, since they expect this very handle
        // back. The step therefore has to run before ClosePrinters.
        const std::int32_t first = Printer(0).Handle;
        const struct {
            const char* Why;
            std::int32_t Device;
            std::int32_t Answer;
        } rows[] = {
            {"a device number without a port binding does not open", SoakHost::kUnboundDevice, -1},
            {"an open device number gives its handle again", 0, first},
            {"only the low byte of a device number counts", 256, first},
            {"only the low byte of a negative device number counts", -256, first},
        };
        // 256 is 0x100 and -256 is 0xFFFFFF00; both have the low byte 00 and must therefore answer
        // like device 0. Run probes all printers after this, which shows that asking for an open
        // device again did not disturb it.
        for (const auto& row : rows) {
            std::int32_t answer = 0;
            std::string what;
            if (!Guarded([&] { answer = host_.Driver.InitPrinter(row.Device); }, what))
                context_.Found.Problem("d",
                                       std::string("InitPrinter(") + std::to_string(row.Device) + ") raised " + what);
            else
                context_.Found.Check(answer == row.Answer, "d",
                                     std::string(row.Why) + ": InitPrinter(" + std::to_string(row.Device) +
                                         ") answered " + std::to_string(answer) + " where " +
                                         std::to_string(row.Answer) + " was due");
        }
    }

    PartContext& context_;
    SoakHost& host_;
    Random random_;
    int probes_ = 0;
    int oddCalls_ = 0;
};

}  // namespace

void RunHostileInput(PartContext& context)
{
    HostileInput run(context);
    run.Run();
}

}  // namespace soak
