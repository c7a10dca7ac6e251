// slipview's stream decoder against the one it had before its command table (commit 7deae4f,
// bench/slipview/OldSlipDecoder.cpp), in the same run: throughput on 1 MB receipt streams fed
// in 4 KiB reads (SP-298 slips, generic receipts, text without line ends), and the memory of a
// session that gets 100 MB without a cut (each in a child process of its own, peak RSS).  Also
// counts the text bytes each decoder finds in the generic receipts (arguments read as text).
//
// Usage: slipview_decoder_bench [MEGABYTES_FOR_THE_MEMORY_RUN]   (100)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "bench/slipview/OldSlipDecoder.h"
#include "tools/slipview/SlipDecoder.h"
#include "tools/slipview/SlipSession.h"
#include "tools/slipview/tests/Receipts.h"

using namespace slipview::testslips;

namespace {

constexpr std::size_t kStreamBytes = 1u << 20;
constexpr std::size_t kReadBytes = 4096;
constexpr int kRounds = 5;

std::string Repeated(const std::string& unit, std::size_t total)
{
    std::string out;
    while (out.size() < total)
        out += unit;
    out.resize(total);
    return out;
}

std::string Sp298Slip()
{
    std::string slip = SampleSlip();
    for (int i = 0; i < 30; ++i)
        slip += PrintMode(0x01) + "Item " + std::to_string(i) + std::string(24, '.') + " 12.50" + kCrLf;
    return slip + Esc(slipview::kPrintAndFeed, Byte(2)) + EndOfForm(0);
}

template <typename Stream>
double SecondsToDecode(const std::string& bytes, std::size_t& textBytes)
{
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::size_t text = 0;
        const slipview::EventSink sink = [&text](const slipview::SlipEvent& e) {
            if (e.Kind == slipview::EventKind::Text)
                text += e.Bytes.size();
        };
        const auto start = std::chrono::steady_clock::now();
        Stream stream;
        for (std::size_t at = 0; at < bytes.size(); at += kReadBytes)
            stream.Feed(std::string_view(bytes).substr(at, kReadBytes), sink);
        stream.Finish(sink);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = s < best ? s : best;
        textBytes = text;
    }
    return best;
}

void Compare(const char* name, const std::string& bytes)
{
    std::size_t oldText = 0, newText = 0;
    const double oldSeconds = SecondsToDecode<oldslipview::SlipStream>(bytes, oldText);
    const double newSeconds = SecondsToDecode<slipview::SlipStream>(bytes, newText);
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::printf("%-34s old %8.1f MB/s  new %8.1f MB/s  new/old speed %6.2fx  text bytes old %zu new %zu\n", name,
                mb / oldSeconds, mb / newSeconds, oldSeconds / newSeconds, oldText, newText);
}

// Peak RSS in MiB of a child that runs work.
template <typename Work>
double PeakMiB(Work work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A session that gets megabytes of receipt lines (or text without line ends) and no cut, in
// 64 KiB reads; the transcript is written into a stream without a buffer.
void SessionWithoutCut(std::size_t megabytes, bool lineEnds)
{
    std::ostream none(nullptr);
    slipview::SlipSession session(none, [](std::string_view) {});
    const std::string piece = Repeated(lineEnds ? std::string(47, 'x') + "\n" : std::string("x"), 65536);
    for (std::size_t sent = 0; sent < (megabytes << 20); sent += piece.size())
        session.Feed(piece);
    session.End();
}

// The same through the old decoder and the old session's keeping of the slip (its every byte
// until the slip's end of form).
void OldSessionWithoutCut(std::size_t megabytes)
{
    std::string slip;
    oldslipview::SlipStream stream;
    const slipview::EventSink sink = [&slip](const slipview::SlipEvent& e) { slip.append(e.Bytes); };
    const std::string piece = Repeated(std::string(47, 'x') + "\n", 65536);
    for (std::size_t sent = 0; sent < (megabytes << 20); sent += piece.size())
        stream.Feed(piece, sink);
    stream.Finish(sink);
}
}  // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
    std::printf("decoder throughput, %zu-byte streams in %zu-byte reads, best of %d:\n", kStreamBytes, kReadBytes,
                kRounds);
    Compare("SP-298 slips", Repeated(Sp298Slip(), kStreamBytes));
    Compare("generic receipts", Repeated(GenericReceipt() + TextReceipt() + BarcodeReceipt(), kStreamBytes));
    Compare("text without line ends", std::string(kStreamBytes, 'x'));
    Compare("text without line ends (4 MB)", std::string(4 * kStreamBytes, 'x'));

    std::printf("\npeak resident memory of one session getting %zu MB without a cut (64 KiB reads):\n", megabytes);
    const double empty = PeakMiB([] { SessionWithoutCut(0, true); });
    const double lines = PeakMiB([megabytes] { SessionWithoutCut(megabytes, true); });
    const double run = PeakMiB([megabytes] { SessionWithoutCut(megabytes, false); });
    const double old = PeakMiB([megabytes] { OldSessionWithoutCut(megabytes); });
    std::printf("  process without data %7.1f MiB\n", empty);
    std::printf("  new, lines of 48     %7.1f MiB\n", lines);
    std::printf("  new, no line end     %7.1f MiB\n", run);
    std::printf("  old, lines of 48     %7.1f MiB  (old/new %.1fx)\n", old, old / lines);
    return 0;
}
