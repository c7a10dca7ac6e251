// libFuzzer target: slipview's decoder on any bytes.  The events cover the stream once, in
// order, each byte in one event (no byte drawn twice, none lost); a text event holds only text
// bytes, a command of fixed length exactly its bytes (never reads past its command); and the
// stream fed in pieces (their size from the first byte) gives exactly the same events.  The
// layout then draws the stream (images, barcodes, symbols included) without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/SlipDecoder.h"
#include "tools/slipview/SlipLayout.h"

namespace {

struct Seen {
    slipview::EventKind Kind;
    std::size_t Offset;
    std::size_t Size;
    bool operator!=(const Seen& o) const { return Kind != o.Kind || Offset != o.Offset || Size != o.Size; }
};

[[noreturn]] void Fail(const char* what, std::size_t offset)
{
    std::fprintf(stderr, "slip decoder fuzzer: %s at offset %zu\n", what, offset);
    std::abort();
}

void Check(const slipview::SlipEvent& e, std::string_view bytes, std::size_t& next)
{
    using slipview::EventKind;
    if (e.Offset != next)
        Fail(e.Offset < next ? "a byte in two events" : "a byte in no event", e.Offset);
    if (e.Bytes.empty() || e.Offset + e.Bytes.size() > bytes.size() || bytes.substr(e.Offset, e.Bytes.size()) != e.Bytes)
        Fail("an event's bytes are not the stream's", e.Offset);
    next += e.Bytes.size();
    if (e.Kind == EventKind::Text)
        for (const char c : e.Bytes)
            if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F)
                Fail("a control byte in a text event", e.Offset);
    if ((e.Kind == EventKind::Text || e.Kind == EventKind::Unknown) && e.Bytes.size() > slipview::kMaxRunBytes)
        Fail("a run longer than its bound", e.Offset);
    if (e.Bytes.size() > slipview::kMaxHeldCommandBytes)
        Fail("an event longer than the decoder holds", e.Offset);
    const slipview::EscPosCommand* c = e.Command;
    if (c && e.Kind != EventKind::Truncated && e.Kind != EventKind::CommandData) {
        const std::size_t lead = c->Prefix == 0 ? 1 : 2;
        if ((c->Prefix != 0 && static_cast<std::uint8_t>(e.Bytes[0]) != c->Prefix) ||
            static_cast<std::uint8_t>(e.Bytes[lead - 1]) != c->Code)
            Fail("a command event that does not start with its command", e.Offset);
        if (c->Form == slipview::Grammar::Fixed && e.Bytes.size() != lead + c->Arguments)
            Fail("a fixed command of another length", e.Offset);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t pieceSize = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<Seen> whole;
    std::size_t next = 0;
    slipview::DecodeSlip(bytes, [&](const slipview::SlipEvent& e) {
        Check(e, bytes, next);
        whole.push_back({e.Kind, e.Offset, e.Bytes.size()});
    });
    if (next != bytes.size())
        Fail("bytes at the end in no event", next);

    class NoCanvas : public slipview::SlipCanvas {
        void Mark(slipview::MarkKind, int, const std::string&) override {}
        void PageBreak(int) override {}
    } canvas;
    bool cut = false;
    slipview::LayOutSlip(bytes, data[0] & 0x80 ? slipview::ReceiptPaper(80) : slipview::SlipPaper(), canvas, 16384, cut);

    std::vector<Seen> pieces;
    const auto sink = [&](const slipview::SlipEvent& e) { pieces.push_back({e.Kind, e.Offset, e.Bytes.size()}); };
    slipview::SlipStream stream;
    for (std::size_t at = 0; at < bytes.size(); at += pieceSize)
        stream.Feed(bytes.substr(at, pieceSize), sink);
    stream.Finish(sink);
    if (pieces.size() != whole.size())
        Fail("another number of events in pieces", 0);
    for (std::size_t i = 0; i < whole.size(); ++i)
        if (pieces[i] != whole[i])
            Fail("another event in pieces", whole[i].Offset);
    return 0;
}
