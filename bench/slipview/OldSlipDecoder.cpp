// The decoder slipview had before its command table (commit 7deae4f): the SP-298's commands and
// those it named, each text run scanned again on every piece.  Kept for the benchmark only, to
// measure the decoder of today against it in the same run.
#include "bench/slipview/OldSlipDecoder.h"

namespace oldslipview {

using slipview::EventKind;
using slipview::EventSink;
using slipview::SlipEvent;

namespace {

// One row of kCommands, for a command whose length is fixed. Prefix 0 marks a command of a single
// byte, matched on Code alone; otherwise the event covers prefix, code and Arguments bytes, so GS
// 'L' with 2 arguments is 4 bytes long.
struct NamedCommand {
    std::uint8_t Prefix;
    std::uint8_t Code;
    std::size_t Arguments;
    const char* Name;
    // Rows that leave this out become Command events; true makes Named report a StatusRequest
    // instead.
    bool Answered = false;
};

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kGs = 0x1D;
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kBell = 0x07;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kFormFeed = 0x0C;
// The codes from here to kInitialize follow ESC and kCutCode follows GS. Each is handled by a case
// of its own before kCommands is searched, so a row for one of them there would never be reached.
constexpr std::uint8_t kPrintMode = '!';
constexpr std::uint8_t kPrintAndFeed = 'd';
constexpr std::uint8_t kEndOfFormLead = 'F';
constexpr std::uint8_t kEndOfFormTail = 'q';
constexpr std::uint8_t kPulse = 'p';
constexpr std::uint8_t kInitialize = '@';
constexpr std::uint8_t kCutCode = 'V';

// Argument counts as ESC/POS defines them.
constexpr NamedCommand kCommands[] = {
    {0, 0x09, 0, "horizontal tab"},
    {0, 0x18, 0, "cancel print data"},
    {kEsc, 0x20, 1, "right-side character spacing"},
    {kEsc, '$', 2, "absolute print position"},
    {kEsc, '-', 1, "underline mode"},
    {kEsc, '2', 0, "default line spacing"},
    {kEsc, '3', 1, "line spacing"},
    {kEsc, '=', 1, "select peripheral device"},
    {kEsc, 'D', 0, "horizontal tab positions (list ends with NUL)"},
    {kEsc, 'E', 1, "emphasized mode"},
    {kEsc, 'G', 1, "double-strike mode"},
    {kEsc, 'J', 1, "print and feed n dots"},
    {kEsc, 'M', 1, "character font"},
    {kEsc, 'R', 1, "international character set"},
    {kEsc, 'V', 1, "90 degree rotation"},
    {kEsc, 'a', 1, "justification"},
    {kEsc, 'c', 2, "paper sensor or panel setting"},
    {kEsc, 'e', 1, "print and reverse feed n lines"},
    {kEsc, 'i', 0, "full cut"},
    {kEsc, 'm', 0, "partial cut"},
    {kEsc, 't', 1, "character code table"},
    {kEsc, '{', 1, "upside-down mode"},
    {kGs, '!', 1, "character size"},
    {kGs, 'B', 1, "white/black reverse mode"},
    {kGs, 'H', 1, "barcode text position"},
    {kGs, 'L', 2, "left margin"},
    {kGs, 'I', 1, "printer ID request", true},
    {kGs, 'W', 2, "print area width"},
    {kGs, 'a', 1, "automatic status back", true},
    {kGs, 'f', 1, "barcode text font"},
    {kGs, 'h', 1, "barcode height"},
    {kGs, 'r', 1, "status request", true},
    {kGs, 'w', 1, "barcode width"},
    {kDle, 0x04, 1, "real-time status request", true},
    {kDle, 0x05, 1, "real-time request to printer", true},
};

// A linear search in which the first matching row wins; null means the table has no such command.
// The row is static, so its Name stays valid after the decoder is gone.
const NamedCommand* FindNamedCommand(std::uint8_t prefix, std::uint8_t code)
{
    for (const NamedCommand& c : kCommands)
        if (c.Prefix == prefix && c.Code == code)
            return &c;
    return nullptr;
}


// Bytes from 0x80 up count as text too, so text in an 8-bit code page stays in one run; only the
// control bytes below 0x20 and 0x7F end it.
bool IsText(std::uint8_t b)
{
    return (b >= 0x20 && b != 0x7F);
}

// Decodes bytes that begin at offset `base` of the stream with print mode `mode` in force.  At
// the end of the stream (final) every byte becomes an event; otherwise the decoder stops before
// an event whose extent depends on bytes still to come (a text run or run of unknown bytes that
// reaches the end, a command cut off, an end-of-form lead whose tail has not come yet).
class Decoder {
public:
    // The bytes and the sink are held by view and reference, so both must outlive the decoder.
    Decoder(std::string_view bytes, const EventSink& sink, std::size_t base, std::uint8_t mode, bool final)
        : bytes_(bytes), sink_(sink), base_(base), final_(final), mode_(mode)
    {
    }

    // Answers how many bytes became events.
    std::size_t Run()
    {
        // Each Step either emits an event of at least one byte or sets waiting_, so the loop ends.
        while (pos_ < bytes_.size() && !waiting_)
            Step();
        return pos_;
    }
    std::uint8_t Mode() const { return mode_; }

private:
    std::uint8_t At(std::size_t i) const { return static_cast<std::uint8_t>(bytes_[i]); }
    std::size_t Left() const { return bytes_.size() - pos_; }

    // Describes the bytes at pos_ without consuming them. The event takes mode_ as it is now, so a
    // command that changes the mode must set mode_ before calling this.
    SlipEvent Make(EventKind kind, std::size_t length) const
    {
        return SlipEvent{kind, base_ + pos_, bytes_.substr(pos_, length), mode_, {0, 0, 0}, nullptr};
    }

    // Consumes exactly the bytes the event covers: the event's length alone decides where the next
    // Step begins.
    void Emit(const SlipEvent& e)
    {
        sink_(e);
        pos_ += e.Bytes.size();
    }

    // True (and the decoder waits) when the event at pos_ may still grow.
    bool WaitForMore()
    {
        // pos_ stays at the start of the held event, so those bytes are not counted by Run and are
        // decoded afresh with the next piece.
        waiting_ = !final_;
        return waiting_;
    }

    // At the end of the stream everything left becomes one event, which ends the run: a final 1B
    // 64 gives a Truncated event of 2 bytes named "print and feed n lines".
    void EmitTruncated(const char* name)
    {
        if (WaitForMore())
            return;
        SlipEvent e = Make(EventKind::Truncated, Left());
        e.Name = name;
        Emit(e);
    }

    void Step()
    {
        const std::uint8_t b = At(pos_);
        if (IsText(b))
            return Text();
        switch (b) {
        case kEsc: return Escape();
        case kGs: return Prefixed(kGs);
        case kDle: return Prefixed(kDle);
        case kCr: return Emit(Make(EventKind::CarriageReturn, 1));
        case kLf: return Emit(Make(EventKind::LineFeed, 1));
        case kBell: return Emit(Make(EventKind::Bell, 1));
        case kFormFeed: return Emit(Make(EventKind::FormFeed, 1));
        default: break;
        }
        // Prefix 0 finds the single-byte commands, such as 0x09; whatever is in neither the switch
        // nor the table starts an unknown run.
        if (const NamedCommand* c = FindNamedCommand(0, b)) {
            SlipEvent e = Make(EventKind::Command, 1);
            e.Name = c->Name;
            return Emit(e);
        }
        Unknown();
    }

    void Text()
    {
        std::size_t end = pos_;
        while (end < bytes_.size() && IsText(At(end)))
            ++end;
        // A run that touches the end may continue in the next piece. Feeding "AB" and then "C"
        // with a line feed gives no event at first, then one Text of 3 bytes and a LineFeed.
        if (end == bytes_.size() && WaitForMore())
            return;
        Emit(Make(EventKind::Text, end - pos_));
    }

    // A run of single bytes that are neither text nor a command's first byte.
    void Unknown()
    {
        std::size_t end = pos_;
        while (end < bytes_.size()) {
            const std::uint8_t b = At(end);
            // This must list every byte that Step treats specially; one left out would be
            // swallowed when it follows an unknown byte.
            if (IsText(b) || b == kEsc || b == kGs || b == kDle || b == kCr || b == kLf ||
                b == kBell || b == kFormFeed || FindNamedCommand(0, b))
                break;
            ++end;
        }
        if (end == bytes_.size() && WaitForMore())
            return;
        Emit(Make(EventKind::Unknown, end - pos_));
    }

    void Escape()
    {
        if (Left() < 2)
            return EmitTruncated("ESC without a command code");
        const std::uint8_t code = At(pos_ + 1);
        switch (code) {
        case kPrintMode:
            if (Left() < 3)
                return EmitTruncated("print mode");
            // Set only once the argument is there, so a command cut off leaves the mode alone, and
            // before Make, so the event already carries the new mode.
            mode_ = At(pos_ + 2);
            return Emit(Make(EventKind::PrintMode, 3));
        case kPrintAndFeed: {
            if (Left() < 3)
                return EmitTruncated("print and feed n lines");
            SlipEvent e = Make(EventKind::Feed, 3);
            e.Arg[0] = At(pos_ + 2);
            return Emit(e);
        }
        case kPulse: {
            if (Left() < 5)
                return EmitTruncated("drawer pulse");
            SlipEvent e = Make(EventKind::Pulse, 5);
            e.Arg[0] = At(pos_ + 2);
            e.Arg[1] = At(pos_ + 3);
            e.Arg[2] = At(pos_ + 4);
            return Emit(e);
        }
        case kEndOfFormLead: return EndOfForm();
        // Reached only when EndOfForm has not taken the ESC q as part of its tail.
        case kEndOfFormTail: {
            SlipEvent e = Make(EventKind::Command, 2);
            e.Name = "end-of-form release without its lead";
            return Emit(e);
        }
        case kInitialize:
            mode_ = 0;
            return Emit(Make(EventKind::Initialize, 2));
        default: break;
        }
        Named(kEsc, code);
    }

    // ESC F f, FF, ESC q as one event; the lead alone is named as such.
    void EndOfForm()
    {
        static constexpr std::uint8_t kTail[] = {kFormFeed, kEsc, kEndOfFormTail};
        if (Left() < 3)
            return EmitTruncated("end of form");
        // Counts how many tail bytes follow the 3-byte lead, stopping at the first mismatch or at
        // the end of the bytes.
        std::size_t matched = 0;
        while (matched < 3 && pos_ + 3 + matched < bytes_.size() &&
               At(pos_ + 3 + matched) == kTail[matched])
            ++matched;
        if (matched == 3) {
            SlipEvent e = Make(EventKind::EndOfForm, 6);
            e.Arg[0] = At(pos_ + 2);
            return Emit(e);
        }
        // The bytes ran out while the tail still matched. A final 1B 46 01 0C is Truncated with 4
        // bytes, but a final 1B 46 01 has no tail begun and falls through to the lead's own event.
        if (pos_ + 3 + matched == bytes_.size() && (matched > 0 || !final_))
            return EmitTruncated("end of form");
        // Only the lead is consumed, so in 1B 46 01 0C 41 the 0C is decoded next as a FormFeed and
        // 41 as text.
        SlipEvent e = Make(EventKind::Command, 3);
        e.Name = "end-of-form lead without FF ESC q";
        Emit(e);
    }

    void Prefixed(std::uint8_t prefix)
    {
        if (Left() < 2)
            return EmitTruncated(prefix == kGs ? "GS without a command code" : "DLE without a command code");
        const std::uint8_t code = At(pos_ + 1);
        // GS V cannot be a table row, as its length depends on its first argument.
        if (prefix == kGs && code == kCutCode)
            return Cut();
        Named(prefix, code);
    }

    // GS V m, with a feed amount n after m for the modes 65 and 66.
    void Cut()
    {
        if (Left() < 3)
            return EmitTruncated("paper cut");
        const std::uint8_t m = At(pos_ + 2);
        std::size_t length = 0;
        if (m == 0 || m == 1 || m == 48 || m == 49)
            length = 3;
        else if (m == 65 || m == 66)
            length = 4;
        // For another m only GS V is consumed, and m is decoded as the start of the next event.
        // With 1D 56 42 03, m is 66 and all 4 bytes form the cut.
        if (length == 0)
            return Emit(Make(EventKind::Unknown, 2));
        if (Left() < length)
            return EmitTruncated("paper cut");
        SlipEvent e = Make(EventKind::Command, length);
        e.Name = "paper cut";
        Emit(e);
    }

    void Named(std::uint8_t prefix, std::uint8_t code)
    {
        const NamedCommand* c = FindNamedCommand(prefix, code);
        // The length of an unlisted command is not known, so just prefix and code are taken and
        // decoding resumes after them.
        if (!c)
            return Emit(Make(EventKind::Unknown, 2));
        if (Left() < 2 + c->Arguments)
            return EmitTruncated(c->Name);
        SlipEvent e = Make(c->Answered ? EventKind::StatusRequest : EventKind::Command, 2 + c->Arguments);
        e.Name = c->Name;
        Emit(e);
    }

    std::string_view bytes_;
    const EventSink& sink_;
    // Stream offset of bytes_[0]; pos_ counts within bytes_, and their sum is the offset an event
    // reports.
    std::size_t base_;
    bool final_;
    bool waiting_ = false;
    std::size_t pos_ = 0;
    std::uint8_t mode_ = 0;
};
}  // namespace

// The whole stream is at hand, so final is true and nothing is held back.
void DecodeSlip(std::string_view bytes, const EventSink& sink)
{
    Decoder(bytes, sink, 0, 0, true).Run();
}

// Bytes held back from earlier pieces come first in pending_, so an event split between pieces is
// decoded whole.
void SlipStream::Feed(std::string_view bytes, const EventSink& sink)
{
    pending_.append(bytes.data(), bytes.size());
    Decode(false, sink);
}

// Turns what is still pending into events, a cut-off command into a Truncated one; with nothing
// pending the sink is not called.
void SlipStream::Finish(const EventSink& sink)
{
    Decode(true, sink);
}

void SlipStream::Decode(bool final, const EventSink& sink)
{
    Decoder decoder(pending_, sink, offset_, mode_, final);
    const std::size_t used = decoder.Run();
    // A held command has not touched the mode, so this is the mode in force at the first byte
    // kept.
    mode_ = decoder.Mode();
    offset_ += used;
    // Must come after Run, since the decoder reads pending_ through a view. After 41 0A 1B, 2
    // bytes are dropped, offset_ grows by 2 and the 1B waits for its code.
    pending_.erase(0, used);
}

}  // namespace oldslipview
