// Decoding the bytes an ESC/POS printer receives into events, all at once or as they come.
#include "tools/slipview/SlipDecoder.h"

#include <algorithm>

#include "tools/slipview/CodeTables.h"
#include "tools/slipview/EscPosCommands.h"

namespace slipview {

namespace {

// Pending bytes already handed over are dropped once they are this many and the larger part.
constexpr std::size_t kCompactBytes = 64u << 10;
// ESC D holds at most this many tab positions.
constexpr std::size_t kMaxTabStops = 32;
// GS k form A: data bytes before the NUL at most.
constexpr std::size_t kMaxBarcodeData = 255;

bool IsText(std::uint8_t b)
{
    return (b >= 0x20 && b != 0x7F);
}

bool IsPrefix(std::uint8_t b)
{
    return b == kEsc || b == kGs || b == kFs || b == kDle;
}

// A byte that starts an event of its own: the run of unknown bytes stops before it.
bool StartsEvent(std::uint8_t b)
{
    return IsText(b) || IsPrefix(b) || b == kCr || b == kLf || b == kBell || b == kFormFeed ||
           FindCommand(0, b) != nullptr;
}

// How far a command reaches, from what has come of it.
struct Extent {
    enum Fit { Whole, Long, Pieces, NeedMore, Invalid } How;
    std::uint64_t Length = 0;   // Whole: all bytes; Long: head and data
    std::size_t Head = 0;       // Long, Pieces: the bytes of the head event
    std::uint32_t Count = 0;    // Pieces: pieces after the head (images, characters)
};

Extent Sized(std::uint64_t length)
{
    if (length > kMaxHeldCommandBytes)
        return {Extent::Long, length, 0, 0};
    return {Extent::Whole, length, 0, 0};
}

// Decodes bytes that begin at offset `base` of the stream, the state carried over from what
// came before.  At the end of the stream (final) every byte becomes an event; otherwise the
// decoder stops before an event whose extent depends on bytes still to come (a run that
// reaches the end, a command cut off, an end-of-form lead whose tail has not come yet).
// resume: bytes from the start known to be a run, so that a run waiting for its end is not
// scanned again.
class Decoder {
public:
    Decoder(std::string_view bytes, const EventSink& sink, std::size_t base, const DecoderState& state, bool final,
            std::size_t resume)
        : bytes_(bytes), sink_(sink), base_(base), final_(final), resume_(resume), state_(state)
    {
    }

    // Answers how many bytes became events.
    std::size_t Run()
    {
        while (pos_ < bytes_.size() && !waiting_)
            Step();
        return pos_;
    }
    // The state after the events handed over.
    const DecoderState& State() const { return state_; }
    // When waiting on a run: how many of its bytes have been looked at.
    std::size_t Scanned() const { return waiting_ ? scanned_ : 0; }

private:
    std::uint8_t At(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }
    std::size_t Left() const { return bytes_.size() - pos_; }
    // Byte i of the event at pos_, or -1 when it has not come.
    int Peek(std::size_t i) const { return i < Left() ? At(pos_ + i) : -1; }

    SlipEvent Make(EventKind kind, std::size_t length, const EscPosCommand* c = nullptr) const
    {
        SlipEvent e{kind, base_ + pos_, bytes_.substr(pos_, length), state_.Mode, {0, 0, 0}, nullptr};
        e.CodeTable = state_.CodeTable;
        if (c) {
            e.Command = c;
            e.Name = c->Name;
        }
        return e;
    }

    void Emit(const SlipEvent& e)
    {
        sink_(e);
        pos_ += e.Bytes.size();
        resume_ = 0;
    }

    // True (and the decoder waits) when the event at pos_ may still grow.
    bool WaitForMore()
    {
        waiting_ = !final_;
        return waiting_;
    }

    void EmitTruncated(const char* name, const EscPosCommand* c = nullptr)
    {
        if (WaitForMore())
            return;
        SlipEvent e = Make(EventKind::Truncated, Left(), c);
        e.Name = name;
        Emit(e);
        EndLong();
    }

    void EndLong()
    {
        state_.Long = nullptr;
        state_.DataLeft = 0;
        state_.ImagesLeft = 0;
    }

    void Step()
    {
        if (state_.DataLeft > 0)
            return DataPiece();
        if (state_.ImagesLeft > 0)
            return NextPiece();
        const std::uint8_t b = At(pos_);
        if (IsText(b))
            return Run(EventKind::Text);
        switch (b) {
        case kEsc:
        case kGs:
        case kFs:
        case kDle: return Prefixed(b);
        case kCr: return Emit(Make(EventKind::CarriageReturn, 1));
        case kLf: return Emit(Make(EventKind::LineFeed, 1));
        case kBell: return Emit(Make(EventKind::Bell, 1));
        case kFormFeed: return Emit(Make(EventKind::FormFeed, 1));
        default: break;
        }
        if (const EscPosCommand* c = FindCommand(0, b))
            return Emit(Make(EventKind::Command, 1, c));
        Run(EventKind::Unknown);
    }

    // A text run, or a run of single bytes that are neither text nor a command's first byte;
    // at most kMaxRunBytes to an event.
    void Run(EventKind kind)
    {
        const std::size_t limit = std::min(bytes_.size(), pos_ + kMaxRunBytes);
        std::size_t end = pos_ + std::min(resume_, limit - pos_);
        if (end == pos_)
            ++end;
        if (kind == EventKind::Text) {
            while (end < limit && IsText(At(end)))
                ++end;
        } else {
            while (end < limit && !StartsEvent(At(end)))
                ++end;
        }
        if (end == bytes_.size() && end - pos_ < kMaxRunBytes && WaitForMore()) {
            scanned_ = end - pos_;
            return;
        }
        Emit(Make(kind, end - pos_));
    }

    // The next piece of a command too long to hold.
    void DataPiece()
    {
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(state_.DataLeft, kDataPieceBytes));
        if (Left() < piece)
            return EmitTruncated(state_.Long->Name, state_.Long);
        SlipEvent e = Make(EventKind::CommandData, piece, state_.Long);
        state_.DataLeft -= piece;
        e.DataLeft = state_.DataLeft;
        Emit(e);
        if (state_.DataLeft == 0 && state_.ImagesLeft == 0)
            state_.Long = nullptr;
    }

    // The next image of FS q or character of ESC &: its own header, then its data.
    void NextPiece()
    {
        const EscPosCommand* c = state_.Long;
        std::size_t head = 0;
        std::uint64_t data = 0;
        if (c->Form == Grammar::NvImages) {
            if (Left() < 4)
                return EmitTruncated(c->Name, c);
            head = 4;
            data = std::uint64_t(At(pos_) + 256u * At(pos_ + 1)) * (At(pos_ + 2) + 256u * At(pos_ + 3)) * 8u;
        } else {
            head = 1;
            data = std::uint64_t(At(pos_)) * state_.PieceRows;
        }
        --state_.ImagesLeft;
        if (head + data > kMaxHeldCommandBytes) {
            SlipEvent e = Make(EventKind::CommandData, head, c);
            state_.DataLeft = data;
            e.DataLeft = data;
            return Emit(e);
        }
        if (Left() < head + data) {
            ++state_.ImagesLeft;
            return EmitTruncated(c->Name, c);
        }
        Emit(Make(EventKind::CommandData, static_cast<std::size_t>(head + data), c));
        if (state_.ImagesLeft == 0)
            state_.Long = nullptr;
    }

    void Prefixed(std::uint8_t prefix)
    {
        if (Left() < 2) {
            switch (prefix) {
            case kEsc: return EmitTruncated("ESC without a command code");
            case kGs: return EmitTruncated("GS without a command code");
            case kFs: return EmitTruncated("FS without a command code");
            default: return EmitTruncated("DLE without a command code");
            }
        }
        const EscPosCommand* c = FindCommand(prefix, At(pos_ + 1));
        if (!c)
            return Emit(Make(EventKind::Unknown, 2));
        if (c->Form == Grammar::EndOfForm)
            return EndOfForm(c);
        const Extent x = Measure(*c);
        switch (x.How) {
        case Extent::NeedMore: return EmitTruncated(c->Name, c);
        case Extent::Invalid: return Emit(Make(EventKind::Unknown, 2));
        case Extent::Long: {
            SlipEvent e = Make(EventKind::Command, x.Head, c);
            state_.Long = c;
            state_.DataLeft = x.Length - x.Head;
            e.DataLeft = state_.DataLeft;
            return Emit(e);
        }
        case Extent::Pieces: {
            SlipEvent e = Make(EventKind::Command, x.Head, c);
            if (x.Count > 0) {
                state_.Long = c;
                state_.ImagesLeft = x.Count;
                state_.PieceRows = (c->Form == Grammar::UserCharacters) ? At(pos_ + 2) : 0;
            }
            return Emit(e);
        }
        case Extent::Whole: break;
        }
        if (Left() < x.Length)
            return EmitTruncated(c->Name, c);
        EmitWhole(*c, static_cast<std::size_t>(x.Length));
    }

    // A command whose bytes have all come.
    void EmitWhole(const EscPosCommand& c, std::size_t length)
    {
        SlipEvent e = Make(EventKind::Command, length, &c);
        switch (c.Does) {
        case Action::PrintMode:
            state_.Mode = At(pos_ + 2);
            e.Kind = EventKind::PrintMode;
            e.Mode = state_.Mode;
            break;
        case Action::Initialize:
            state_.Mode = 0;
            state_.CodeTable = kDefaultCodeTable;
            e.Kind = EventKind::Initialize;
            e.Mode = 0;
            break;
        case Action::FeedLines:
            e.Kind = EventKind::Feed;
            e.Arg[0] = At(pos_ + 2);
            break;
        case Action::Pulse:
            e.Kind = EventKind::Pulse;
            e.Arg[0] = At(pos_ + 2);
            e.Arg[1] = At(pos_ + 3);
            e.Arg[2] = At(pos_ + 4);
            break;
        case Action::CodeTable: state_.CodeTable = At(pos_ + 2); break;
        case Action::Request: e.Kind = EventKind::StatusRequest; break;
        default: break;
        }
        Emit(e);
    }

    Extent Measure(const EscPosCommand& c) const
    {
        const std::size_t lead = c.Prefix == 0 ? 1 : 2;
        switch (c.Form) {
        case Grammar::Fixed: return Sized(lead + c.Arguments);
        case Grammar::TabStops: return TabStops();
        case Grammar::Barcode: return Barcode();
        case Grammar::Length16: {
            if (Peek(4) < 0)
                return {Extent::NeedMore};
            return Sized(5u + static_cast<unsigned>(Peek(3)) + 256u * static_cast<unsigned>(Peek(4)));
        }
        case Grammar::Length32: {
            if (Peek(2) >= 0 && Peek(2) != 'L')
                return {Extent::Invalid};
            if (Peek(6) < 0)
                return {Extent::NeedMore};
            std::uint64_t n = 0;
            for (int i = 6; i >= 3; --i)
                n = n * 256u + static_cast<unsigned>(Peek(static_cast<std::size_t>(i)));
            return Head(Sized(7u + n), 7);
        }
        case Grammar::RasterImage: {
            if (Peek(2) >= 0 && Peek(2) != '0')
                return {Extent::Invalid};
            if (Peek(7) < 0)
                return {Extent::NeedMore};
            const std::uint64_t x = static_cast<unsigned>(Peek(4)) + 256u * static_cast<unsigned>(Peek(5));
            const std::uint64_t y = static_cast<unsigned>(Peek(6)) + 256u * static_cast<unsigned>(Peek(7));
            return Head(Sized(8u + x * y), 8);
        }
        case Grammar::ColumnImage: {
            if (Peek(4) < 0)
                return {Extent::NeedMore};
            const unsigned perColumn = Peek(2) >= 32 ? 3 : 1;
            const unsigned n = static_cast<unsigned>(Peek(3)) + 256u * static_cast<unsigned>(Peek(4));
            return Sized(5u + std::uint64_t(n) * perColumn);
        }
        case Grammar::DefineImage: {
            if (Peek(3) < 0)
                return {Extent::NeedMore};
            return Sized(4u + std::uint64_t(Peek(2)) * static_cast<unsigned>(Peek(3)) * 8u);
        }
        case Grammar::UserCharacters: {
            if (Peek(4) < 0)
                return {Extent::NeedMore};
            const int first = Peek(3), last = Peek(4);
            return {Extent::Pieces, 5, 5, last >= first ? static_cast<std::uint32_t>(last - first + 1) : 0u};
        }
        case Grammar::NvImages: {
            if (Peek(2) < 0)
                return {Extent::NeedMore};
            return {Extent::Pieces, 3, 3, static_cast<std::uint32_t>(Peek(2))};
        }
        case Grammar::RealTime: {
            switch (Peek(2)) {
            case -1: return {Extent::NeedMore};
            case 1:
            case 2: return Sized(5);
            case 3: return Sized(8);
            case 7: return Sized(4);
            case 8: return Sized(10);
            default: return Sized(3);
            }
        }
        case Grammar::StatusRequest: {
            switch (Peek(2)) {
            case -1: return {Extent::NeedMore};
            case 7:
            case 8: return Sized(4);
            default: return Sized(3);
            }
        }
        case Grammar::Cut: {
            switch (Peek(2)) {
            case -1: return {Extent::NeedMore};
            case 0:
            case 1:
            case 48:
            case 49: return Sized(3);
            case 65:
            case 66:
            case 97:
            case 98:
            case 103:
            case 104: return Sized(4);
            default: return {Extent::Invalid};
            }
        }
        case Grammar::EndOfForm: break;
        }
        return {Extent::Invalid};
    }

    // A long command's head is its fixed part.
    static Extent Head(Extent x, std::size_t head)
    {
        x.Head = head;
        return x;
    }

    // ESC D n1 ... nk NUL: the list ends with its NUL, before a position not past the one
    // before it, or after kMaxTabStops positions.
    Extent TabStops() const
    {
        int previous = 0;
        for (std::size_t i = 2;; ++i) {
            const int b = Peek(i);
            if (b < 0)
                return {Extent::NeedMore};
            if (b == kNul)
                return Sized(i + 1);
            if (i - 2 == kMaxTabStops || b <= previous)
                return Sized(i);
            previous = b;
        }
    }

    Extent Barcode() const
    {
        const int m = Peek(2);
        if (m < 0)
            return {Extent::NeedMore};
        if (m <= 6) {
            for (std::size_t i = 3; i < 3 + kMaxBarcodeData; ++i) {
                const int b = Peek(i);
                if (b < 0)
                    return {Extent::NeedMore};
                if (b == kNul)
                    return Sized(i + 1);
            }
            return Sized(3 + kMaxBarcodeData);
        }
        if (m >= 65 && m <= 79) {
            if (Peek(3) < 0)
                return {Extent::NeedMore};
            return Sized(4u + static_cast<unsigned>(Peek(3)));
        }
        return Sized(3);
    }

    // ESC F f FF ESC q as one event; the lead alone is named as such.
    void EndOfForm(const EscPosCommand* c)
    {
        static constexpr std::uint8_t kTail[] = {kFormFeed, kEsc, kEndOfFormTail};
        if (Left() < 3)
            return EmitTruncated("end of form", c);
        std::size_t matched = 0;
        while (matched < 3 && pos_ + 3 + matched < bytes_.size() && At(pos_ + 3 + matched) == kTail[matched])
            ++matched;
        if (matched == 3) {
            SlipEvent e = Make(EventKind::EndOfForm, 6, c);
            e.Arg[0] = At(pos_ + 2);
            return Emit(e);
        }
        if (pos_ + 3 + matched == bytes_.size() && (matched > 0 || !final_))
            return EmitTruncated("end of form", c);
        SlipEvent e = Make(EventKind::Command, 3, c);
        e.Name = "end-of-form lead without FF ESC q";
        Emit(e);
    }

    std::string_view bytes_;
    const EventSink& sink_;
    std::size_t base_;
    bool final_;
    std::size_t resume_;
    DecoderState state_;
    bool waiting_ = false;
    std::size_t scanned_ = 0;
    std::size_t pos_ = 0;
};
}  // namespace

DecoderState::DecoderState() : CodeTable(kDefaultCodeTable) {}

void DecodeSlip(std::string_view bytes, const EventSink& sink)
{
    Decoder(bytes, sink, 0, DecoderState(), true, 0).Run();
}

void SlipStream::Feed(std::string_view bytes, const EventSink& sink)
{
    pending_.append(bytes.data(), bytes.size());
    Decode(false, sink);
}

void SlipStream::Finish(const EventSink& sink)
{
    Decode(true, sink);
}

void SlipStream::Decode(bool final, const EventSink& sink)
{
    Decoder decoder(std::string_view(pending_).substr(start_), sink, offset_, state_, final, scanned_);
    const std::size_t used = decoder.Run();
    state_ = decoder.State();
    scanned_ = decoder.Scanned();
    offset_ += used;
    start_ += used;
    if (start_ == pending_.size()) {
        pending_.clear();
        start_ = 0;
    } else if (start_ >= kCompactBytes && start_ >= pending_.size() - start_) {
        pending_.erase(0, start_);
        start_ = 0;
    }
}

}  // namespace slipview
