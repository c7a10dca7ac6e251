// Placing a slip's events on paper: lines, images, symbols, feeds, page breaks, cuts and marks.
#include "tools/slipview/SlipLayout.h"

#include <algorithm>

#include "tools/slipview/BitImages.h"
#include "tools/slipview/CodeTables.h"
#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/PrintState.h"
#include "tools/slipview/SlipDecoder.h"
#include "tools/slipview/Symbols.h"

namespace slipview {

namespace {

// Characters overprinted through CR beyond this many on one line are not drawn, so a line's
// buffer stays small whatever the stream holds.
constexpr std::size_t kMaxCellsPerLine = 8 * 64;
// Positions stop growing here, far below the int range, whatever the stream holds.
constexpr int kYLimit = 1 << 30;
// GS ( k: the symbol families and their functions.
constexpr std::uint8_t kPdf417 = 48, kQr = 49, kAztec = 53, kDataMatrix = 54;
constexpr std::uint8_t kFnColumns = 65, kFnRows = 66, kFnModule = 67, kFnRowHeight = 68, kFnLevel = 69,
                       kFnStore = 80, kFnPrint = 81;
// GS ( L / GS 8 L functions: store raster graphics, print what is stored.
constexpr std::uint8_t kFnStoreGraphics = 112, kFnPrintGraphics = 50;

// Byte i of s, or 0 beyond its end, so a command cut short acts as if its missing parameters were
// zero.
std::uint8_t At(std::string_view s, std::size_t i)
{
    return i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0;
}

// One thing waiting in the line. IsImage tells whether Image or Character holds it; X counts from
// the line's own left edge, and EndLine adds margin and alignment.
struct Item {
    PlacedCharacter Character;
    DotImage Image;          // ESC * columns, drawn in the line
    bool IsImage = false;
    int X = 0;
    int Width = 0;
    int Height = 0;
};

// A mark waits for its line so that EndLine can make the line high enough for the whole stack.
struct PendingMark {
    MarkKind Kind;
    std::string Label;
};

// What one symbol family was last told. Printing leaves it in place, so a second print draws the
// same symbol again.
struct StoredSymbol {
    std::string Data;
    SymbolSettings Settings;
};

// Collects characters, images and marks for the current line; EndLine places them at y_ and moves
// down, while Block puts a picture on the paper at once. Feed it the events in order through On,
// then call Finish, which prints what still waits, and only then read Cut. It keeps references to
// paper and canvas, so both must outlive it.
class Layout {
public:
    Layout(const Paper& paper, SlipCanvas& canvas, int maxHeight) : paper_(paper), canvas_(canvas), maxHeight_(maxHeight)
    {
        qr_.Settings.Level = 0;
        // The same value kFnLevel sets when no fixed level is chosen.
        pdf417_.Settings.Level = -1;
    }

    void On(const SlipEvent& e)
    {
        switch (e.Kind) {
        case EventKind::Text: {
            const Utf8Table& characters = CodeTable(e.CodeTable);
            // The cast matters where char is signed: a byte above 127 would otherwise be a
            // negative index.
            for (char c : e.Bytes)
                Put(characters[static_cast<std::uint8_t>(c)]);
            return;
        }
        // The items stay, so what follows is printed over them in the same line.
        case EventKind::CarriageReturn: x_ = 0; return;
        case EventKind::LineFeed: EndLine(); return;
        case EventKind::Feed:
            // Feed 0 only goes back to the left, without printing. Feed 3 prints the line and adds
            // two empty ones.
            if (e.Arg[0] == 0) {
                x_ = 0;
            } else {
                EndLine();
                for (unsigned i = 1; i < e.Arg[0]; ++i)
                    EndLine();
            }
            return;
        case EventKind::EndOfForm:
        case EventKind::FormFeed:
            // Waiting marks count as content too, so that they land above the break and not below
            // it.
            if (!items_.empty() || !marks_.empty())
                EndLine();
            if (Visible(kLineHeight))
                canvas_.PageBreak(y_);
            Advance(kLineHeight);
            return;
        // The low bit picks the label: DRW0 or DRW1.
        case EventKind::Pulse: AddMark(MarkKind::Pulse, "DRW" + std::to_string(e.Arg[0] & 1u)); return;
        case EventKind::Bell: AddMark(MarkKind::Bell, "BEL"); return;
        case EventKind::Initialize:
            state_.Apply(e);
            // Marks are not cleared: a pulse or bell before the reset still shows beside the next
            // line printed.
            items_.clear();  // the line not yet printed is dropped with the modes
            x_ = 0;
            return;
        case EventKind::PrintMode: state_.Apply(e); return;
        case EventKind::Command: break;
        default: return;
        }
        // A command that Apply answers true for is done. Act reads e.Command without a check, so
        // an event without one must stop here.
        if (state_.Apply(e) || !e.Command)
            return;
        Act(e);
    }

    // The height counts everything fed, drawn or not, so it can be more than maxHeight. An empty
    // slip gives 20: the padding above and below.
    int Finish()
    {
        if (!items_.empty() || !marks_.empty())
            EndLine();
        return y_ + kPadding;
    }

    bool Cut() const { return cut_; }

private:
    const FontCell& Font(int font) const { return font == 1 ? paper_.FontB : paper_.FontA; }
    // A negative LineSpacing stands for the paper's own.
    int Spacing() const { return state_.LineSpacing >= 0 ? state_.LineSpacing : paper_.LineSpacing; }
    // Leaves room for at least one font A character, however large the margin sent. On paper 400
    // dots wide with a 10-dot font, a margin of 500 becomes 390.
    int Margin() const { return std::min(state_.LeftMargin, paper_.Dots - paper_.FontA.Width); }
    // The printable width right of the margin; an AreaWidth of 0 takes all that is left, and a
    // larger one is held to it.
    int Area() const
    {
        const int most = paper_.Dots - Margin();
        return state_.AreaWidth > 0 ? std::min(state_.AreaWidth, most) : most;
    }
    // The advance of one character of the current font and size: tabs count in these.
    int CharacterAdvance() const { return (Font(state_.Font).Width + state_.RightSpacing) * state_.Width; }
    // The room left for an image from y_ down; never negative, even when y_ has run past
    // maxHeight_.
    Clip ImageClip() const { return {Area(), std::max(0, maxHeight_ - y_)}; }

    // Nothing more can be drawn: the picture is full.
    bool Full()
    {
        if (y_ + kPadding < maxHeight_)
            return false;
        // Asked only when something is about to be drawn, so blank feeds at the end do not mark
        // the slip as cut.
        cut_ = true;
        return true;
    }

    void Act(const SlipEvent& e)
    {
        const std::string_view b = e.Bytes;
        const Action does = e.Command->Does;
        // None is among them because 2D symbols and GS ( L graphics arrive under it.
        const bool draws = does == Action::ColumnImage || does == Action::RasterImage || does == Action::Barcode ||
                           does == Action::PrintDefinedImage || does == Action::Graphics || does == Action::None;
        if (draws && Full())
            return;  // an image or symbol below the picture's end costs nothing
        switch (does) {
        case Action::Tab: Tab(); break;
        // Low byte first: 44 and 1 give 44 + 256 = 300 dots, held to the printable width.
        case Action::AbsolutePosition: x_ = std::min(At(b, 2) + 256 * At(b, 3), Area()); break;
        case Action::RelativePosition: {
            // The two bytes are a signed number: 0xF6 0xFF is -10, a move to the left.
            const auto move = static_cast<std::int16_t>(At(b, 2) | (At(b, 3) << 8));
            x_ = std::clamp(x_ + move, 0, Area());
            break;
        }
        // Passes the dots on even when they are 0; EndLine's default of -1 is what means the
        // normal spacing.
        case Action::FeedDots: EndLine(At(b, 2)); break;
        case Action::ColumnImage:
            if (e.DataLeft == 0)
                PutImage(ColumnImage(b, ImageClip()));
            break;
        case Action::RasterImage:
            // Image bytes are still missing: a mark in the margin stands for the picture.
            if (e.DataLeft > 0)
                AddMark(MarkKind::Note, "IMG?");
            else
                Block(RasterImage(b, ImageClip()));
            break;
        // Clipped to the paper rather than to ImageClip, since it is printed later, at a place not
        // yet known; the clip for that place is applied then.
        case Action::DefineImage: defined_ = DefinedImage(b, {paper_.Dots, 2048}); break;
        case Action::PrintDefinedImage: {
            // Bit 0 doubles the first factor and bit 1 the second. The mask makes the digits '0'
            // to '3' (48 to 51) work like 0 to 3.
            const std::uint8_t m = At(b, 2) & 3u;
            Block(Scaled(defined_, (m & 1u) ? 2 : 1, (m & 2u) ? 2 : 1, ImageClip()));
            break;
        }
        case Action::Graphics: Graphics(e); break;
        case Action::Barcode: Barcode(b); break;
        case Action::FullCut:
        case Action::PartialCut:
        case Action::Cut: CutPaper(e); break;
        case Action::RealTime:
            // The length is checked because At would read a missing byte as 0 and show a DRW0 that
            // was not sent.
            if (At(b, 2) == kRealTimePulse && b.size() >= 5)
                AddMark(MarkKind::Pulse, "DRW" + std::to_string(At(b, 3) & 1u));
            break;
        case Action::None:
            // These two have no action of their own, so the third byte tells them apart.
            if (e.Command->Prefix == kGs && e.Command->Code == '(' && At(b, 2) == 'k')
                Symbol(b);
            else if (e.Command->Prefix == kGs && e.Command->Code == '(' && At(b, 2) == 'L')
                Graphics(e);
            break;
        default: break;
        }
    }

    // One character, its UTF-8 form.
    void Put(const std::string& utf8)
    {
        const FontCell& font = Font(state_.Font);
        const int width = font.Width * state_.Width;
        // With 400 dots and 10-dot characters, 40 fit: the 41st would end at 410. EndLine sets x_
        // to 0, and a character wider than the area is still put there.
        if (x_ + width > Area())
            EndLine();  // the printer prints a full line and goes on with the next
        if (items_.size() < kMaxCellsPerLine) {
            Item item;
            PlacedCharacter& c = item.Character;
            c.Utf8 = utf8;
            c.Font = font;
            c.ScaleX = state_.Width;
            c.ScaleY = state_.Height;
            // Double strike looks the same as bold on the picture.
            c.Bold = state_.Bold || state_.DoubleStrike;
            c.Underline = state_.Underline;
            c.Inverse = state_.Inverse;
            c.UpsideDown = state_.UpsideDown;
            c.Mode = state_.Mode;
            item.X = x_;
            item.Width = width;
            item.Height = font.Height * state_.Height;
            items_.push_back(std::move(item));
        }
        // Moves on even when the character was not kept, so the line still wraps at the same
        // place.
        x_ += CharacterAdvance();
    }

    void PutImage(DotImage image)
    {
        if (image.Empty())
            return;
        if (x_ + image.Width > Area())
            EndLine();
        if (items_.size() >= kMaxCellsPerLine)
            return;
        Item item;
        item.IsImage = true;
        // The sizes are taken before the image is moved away below.
        item.X = x_;
        item.Width = image.Width;
        item.Height = image.Height;
        item.Image = std::move(image);
        x_ += item.Width;
        items_.push_back(std::move(item));
    }

    void Tab()
    {
        // At least 1, as it is a divisor below.
        const int unit = std::max(1, CharacterAdvance());
        int next = -1;
        if (state_.TabsSet) {
            // Takes the first stop beyond x_, so Tabs must be in rising order for it to be the
            // nearest. With 10-dot characters and x_ at 95, stop 8 (80) is passed over and stop 16
            // (160) is taken.
            for (const std::uint8_t stop : state_.Tabs)
                if (stop * unit > x_) {
                    next = stop * unit;
                    break;
                }
        } else {
            // Rounds down to the last default stop and adds one, so a position exactly on a stop
            // goes to the next.
            next = (x_ / (kDefaultTabEvery * unit) + 1) * kDefaultTabEvery * unit;
        }
        // No stop left, or one outside the area, leaves x_ alone. A stop right at the edge is
        // taken; the next character then wraps.
        if (next >= 0 && next <= Area())
            x_ = next;
    }

    // May pass kYLimit by one height, then stays there.
    void Advance(int height) { y_ = y_ < kYLimit ? y_ + height : y_; }

    void AddMark(MarkKind kind, std::string label)
    {
        if (marks_.size() < kMaxMarksPerLine)
            marks_.push_back({kind, std::move(label)});
        else
            ++moreMarks_;
    }

    // Whether a thing of this height fits at y_ with the padding below it; if not, the slip counts
    // as cut. With maxHeight_ 1000 and y_ 970, a height of 20 just fits. Callers advance by the
    // same height either way, so after one thing is left out nothing smaller slips in below it.
    bool Visible(int height)
    {
        if (y_ + height + kPadding <= maxHeight_)
            return true;
        cut_ = true;
        return false;
    }

    // Where a thing width dots wide starts, by the alignment in force.
    int AlignedX(int width) const
    {
        // With 400 dots and a thing 100 wide, the room is 300: centred it shifts by 150,
        // right-aligned by 300. Other values of Align mean left.
        const int room = std::max(0, Area() - width);
        const int shift = state_.Align == 1 ? room / 2 : state_.Align == 2 ? room : 0;
        return kMarginWidth + Margin() + shift;
    }

    // Prints the line; feed: dots to the next line instead of the line spacing (ESC J).
    void EndLine(int feed = -1)
    {
        // right is the furthest edge reached, not the last item's: after a carriage return or a
        // move back, later items can lie further left.
        int tallest = 0, right = 0;
        for (const Item& i : items_) {
            tallest = std::max(tallest, i.Height);
            right = std::max(right, i.X + i.Width);
        }
        // A line is never lower than its tallest item. With a feed of 5, a line of 20-dot
        // characters still takes 20, but an empty line takes exactly 5.
        int textHeight = std::max(Spacing(), tallest);
        if (feed >= 0)
            textHeight = items_.empty() ? feed : std::max(feed, tallest);
        // The last kept mark gives way to the count, hence the + 1: of ten marks, seven show and
        // the eighth reads "+3". marks_ is full whenever moreMarks_ is above 0, so back() exists.
        if (moreMarks_ > 0)
            marks_.back() = {MarkKind::More, "+" + std::to_string(moreMarks_ + 1)};
        const int marksHeight = static_cast<int>(marks_.size()) * kMarkHeight;
        const int height = std::max(marksHeight, textHeight);
        if (Visible(height)) {
            // The line is aligned as a whole, by the width it really uses.
            const int left = AlignedX(right);
            for (Item& i : items_) {
                const int x = left + (state_.UpsideDown ? right - i.X - i.Width : i.X);
                if (i.IsImage) {
                    // Images stand on the bottom of the text: 24 dots high in a 40-dot line, one
                    // starts 16 down.
                    canvas_.Dots(i.Image, x, y_ + textHeight - i.Height);
                } else {
                    i.Character.X = x;
                    canvas_.Character(i.Character, y_, textHeight);
                }
            }
            int markTop = y_;
            for (const PendingMark& m : marks_) {
                canvas_.Mark(m.Kind, markTop, m.Label);
                markTop += kMarkHeight;
            }
        }
        // The line is used up whether it was drawn or not, so the height stays right and the
        // buffers do not grow below the picture's end.
        Advance(height);
        items_.clear();
        marks_.clear();
        moreMarks_ = 0;
        x_ = 0;
    }

    // An image, barcode or symbol on lines of its own, aligned.
    void Block(const DotImage& image)
    {
        // The waiting line comes first, even if the image turns out empty. Marks without items go
        // on waiting for the next line.
        if (!items_.empty())
            EndLine();
        if (image.Empty())
            return;
        if (Visible(image.Height))
            canvas_.Dots(image, AlignedX(image.Width), y_);
        Advance(image.Height);
    }

    // A line of text centred on a thing width dots wide (a barcode's human-readable text).
    void TextUnder(const std::string& text, int width)
    {
        const FontCell& font = Font(state_.BarcodeFont);
        const int textWidth = static_cast<int>(text.size()) * font.Width;
        // Bars 200 wide with 12 characters of 10 dots start the text 40 in; a text wider than the
        // bars starts at their left edge.
        const int left = AlignedX(width) + std::max(0, (width - textWidth) / 2);
        if (Visible(font.Height)) {
            for (std::size_t i = 0; i < text.size(); ++i) {
                PlacedCharacter c;
                c.Utf8 = text.substr(i, 1);
                c.X = left + static_cast<int>(i) * font.Width;
                c.Font = font;
                canvas_.Character(c, y_, font.Height);
            }
        }
        Advance(font.Height);
    }

    void Barcode(std::string_view b)
    {
        const int m = At(b, 2);
        // Two forms: up to m 6 the data start at byte 3 and a closing NUL is dropped; above that
        // they start at byte 4.
        std::string_view data;
        if (m <= 6)
            data = b.substr(3, b.size() > 3 && b.back() == '\0' ? b.size() - 4 : b.size() - 3);
        else if (b.size() >= 4)
            data = b.substr(4);
        const slipview::Symbol s = MakeBarcode(m, data, {state_.BarcodeHeight, state_.BarcodeWidth});
        if (!items_.empty())
            EndLine();
        if (s.Picture.Empty()) {
            // The mark takes no line of its own; it shows beside the next line printed.
            AddMark(MarkKind::Note, "BAR?");
            return;
        }
        // Bit 0 asks for the text above the bars, bit 1 for it below; 3 gives both. The order of
        // these calls is the order on paper.
        if (state_.BarcodeText & 1)
            TextUnder(s.Text, s.Picture.Width);
        Block(s.Picture);
        if (state_.BarcodeText & 2)
            TextUnder(s.Text, s.Picture.Width);
    }

    // GS ( k pL pH cn fn ...
    void Symbol(std::string_view b)
    {
        const std::uint8_t cn = At(b, 5), fn = At(b, 6), n = At(b, 7);
        // Each family keeps its own data and settings; an unknown one is ignored.
        StoredSymbol* stored = cn == kQr ? &qr_ : cn == kPdf417 ? &pdf417_ : cn == kAztec ? &aztec_ : cn == kDataMatrix ? &dataMatrix_ : nullptr;
        if (!stored)
            return;
        SymbolSettings& s = stored->Settings;
        switch (fn) {
        case kFnColumns:
            if (cn == kQr)
                s.Micro = n == 51;
            else if (cn == kPdf417)
                s.Columns = n;
            break;
        case kFnRows:
            if (cn == kPdf417)
                s.Rows = n;
            break;
        case kFnModule: s.Module = std::clamp<int>(n, 1, 16); break;
        case kFnRowHeight: s.RowHeight = std::clamp<int>(n, 1, 8); break;
        case kFnLevel:
            // The level comes as a digit: 48 to 51 become 0 to 3, and anything beyond is held to
            // the nearest.
            if (cn == kQr)
                s.Level = std::clamp<int>(n - 48, 0, 3);
            else if (cn == kPdf417)
                s.Level = n == 48 ? std::clamp<int>(At(b, 8) - 48, 0, 8) : -1;
            break;
        // The min keeps substr from throwing when the command ends before its data; the stored
        // data are then empty.
        case kFnStore: stored->Data = std::string(b.substr(std::min<std::size_t>(8, b.size()))); break;
        case kFnPrint: {
            const SymbolKind kind = cn == kQr ? SymbolKind::Qr
                                    : cn == kPdf417 ? SymbolKind::Pdf417
                                    : cn == kAztec ? SymbolKind::Aztec
                                                   : SymbolKind::DataMatrix;
            const slipview::Symbol symbol = MakeSymbol(kind, stored->Data, s);
            if (symbol.Picture.Empty()) {
                // Ends the waiting line first, so the mark does not appear beside text printed
                // before the symbol.
                if (!items_.empty())
                    EndLine();
                AddMark(MarkKind::Note, "2D?");
            } else {
                Block(symbol.Picture);
            }
            break;
        }
        default: break;
        }
    }

    // GS ( L pL pH m fn ... and GS 8 L p1 p2 p3 p4 m fn ...: raster graphics stored, then printed.
    void Graphics(const SlipEvent& e)
    {
        const std::string_view b = e.Bytes;
        // The bytes before m: GS ( L has a two-byte length, GS 8 L a four-byte one. The function
        // follows m, at byte 6 or 8.
        const std::size_t head = e.Command->Code == '8' ? 7 : 5;
        const std::uint8_t fn = At(b, head + 1);
        if (fn == kFnStoreGraphics) {
            if (e.DataLeft > 0)
                AddMark(MarkKind::Note, "IMG?");
            else
                graphics_ = GraphicsImage(b.substr(std::min(head + 2, b.size())), {paper_.Dots, maxHeight_});
        } else if (fn == kFnPrintGraphics) {
            Block(graphics_);
            // Stored graphics are given up once printed, unlike defined_, which can be printed
            // again.
            graphics_ = DotImage();
        }
    }

    void CutPaper(const SlipEvent& e)
    {
        // Prints what waits first, marks included, so that it stays above the cut.
        if (!items_.empty() || !marks_.empty())
            EndLine();
        const std::uint8_t m = At(e.Bytes, 2);
        // For Action::Cut the low bit of m decides: 1 and 49 are partial, 0 and 48 full. A missing
        // m reads as 0, a full cut.
        const bool partial = e.Command->Does == Action::PartialCut ||
                             (e.Command->Does == Action::Cut && (m & 1u) != 0);
        if (Visible(kLineHeight))
            canvas_.CutLine(y_, partial ? "partial cut" : "cut");
        Advance(kLineHeight);
    }

    const Paper& paper_;
    SlipCanvas& canvas_;
    int maxHeight_;
    PrintState state_;
    // The top of the current line in the picture.
    int y_ = kPadding;
    // Dots from the line's left edge, before margin and alignment.
    int x_ = 0;
    bool cut_ = false;
    std::vector<Item> items_;
    std::vector<PendingMark> marks_;
    std::size_t moreMarks_ = 0;
    StoredSymbol qr_, pdf417_, aztec_, dataMatrix_;
    DotImage graphics_, defined_;
};
}  // namespace

int LayOutSlip(std::string_view bytes, const Paper& paper, SlipCanvas& canvas, int maxHeight, bool& cut)
{
    Layout layout(paper, canvas, maxHeight);
    DecodeSlip(bytes, [&layout](const SlipEvent& e) { layout.On(e); });
    // Finish comes before Cut, because the last line it prints may be the one that does not fit.
    const int height = layout.Finish();
    cut = layout.Cut();
    return height;
}

int LayOutSlip(std::string_view bytes, SlipCanvas& canvas, int maxHeight, bool& cut)
{
    // If SlipPaper() gives a temporary, it lives until this call returns, as long as the layout
    // refers to it.
    return LayOutSlip(bytes, SlipPaper(), canvas, maxHeight, cut);
}

}  // namespace slipview
