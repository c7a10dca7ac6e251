// Drawing a slip with cairo and writing it as PNG.
#include "tools/slipview/SlipRenderer.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <cstring>

#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/SlipLayout.h"

namespace slipview {

namespace {

// Draws a slip by laying it out twice: first on a canvas that draws nothing, to learn the height,
// then with cairo on a surface of that size. RenderSlip goes on only if the font system chose this
// very family, and paints the paper and the margin before the slip. CairoCanvas saves and restores
// cairo's state around what it draws, so no colour, font or turn leaks into the next item.
// WritePng puts a finished surface into a file.
constexpr const char* kFontFamily = "DejaVu Sans Mono";
// SetUpFont sets this size once; Character changes it only for a font of another size.
constexpr double kFontSize = 16.0;
constexpr double kMarkFontSize = 9.0;

// Lets a unique_ptr free the context, on the early returns as well.
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;

struct FontOptionsRelease {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

// Measures only: the first pass gives the picture's height.
class MeasureCanvas : public SlipCanvas {
public:
    // Overridden too, so that measuring does not go through Glyph. Images and cut lines already do
    // nothing in the base class.
    void Character(const PlacedCharacter&, int, int) override {}
    void Mark(MarkKind, int, const std::string&) override {}
    void PageBreak(int) override {}
};

class CairoCanvas : public SlipCanvas {
public:
    // cr is borrowed: the caller keeps it alive and destroys it. width is the whole picture's,
    // margin included.
    CairoCanvas(cairo_t* cr, int width) : cr_(cr), width_(width) {}

    void Character(const PlacedCharacter& c, int top, int lineHeight) override
    {
        const double sx = c.ScaleX, sy = c.ScaleY;
        const double cellWidth = c.Font.Width * sx, cellHeight = c.Font.Height * sy;
        // Cells stand on the line's bottom: at top 100 in a 40-dot line, a 20-dot cell covers 120
        // to 140.
        const double bottom = top + lineHeight;
        cairo_save(cr_);
        // Half a turn about the cell's centre: move there, turn, move back. It comes before any
        // drawing, so the background and the underline turn with the character.
        if (c.UpsideDown) {
            cairo_translate(cr_, c.X + cellWidth / 2, bottom - cellHeight / 2);
            cairo_rotate(cr_, 3.14159265358979323846);
            cairo_translate(cr_, -(c.X + cellWidth / 2), -(bottom - cellHeight / 2));
        }
        // The background must come before the character, or it would cover it.
        if (c.Inverse) {
            cairo_set_source_rgb(cr_, 0, 0, 0);
            cairo_rectangle(cr_, c.X, bottom - cellHeight, cellWidth, cellHeight);
            cairo_fill(cr_);
        }
        const double ink = c.Inverse ? 1.0 : 0.0;
        cairo_set_source_rgb(cr_, ink, ink, ink);
        if (c.Underline > 0) {
            // Starts one dot below the baseline. It is drawn before the scaling below, so its
            // thickness stays in plain dots while its width follows the scaled cell.
            cairo_rectangle(cr_, c.X, bottom - c.Font.Baseline * sy + 1, cellWidth, c.Underline);
            cairo_fill(cr_);
        }
        if (c.Bold)
            cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        if (c.Font.Size != kFontSize)
            cairo_set_font_size(cr_, c.Font.Size);
        // Puts the origin on the baseline first; scaling then stretches the character from there
        // and does not shift it.
        cairo_translate(cr_, c.X, bottom - c.Font.Baseline * sy);
        cairo_scale(cr_, sx, sy);
        cairo_move_to(cr_, 0, 0);
        cairo_show_text(cr_, c.Utf8.c_str());
        cairo_restore(cr_);
    }

    void Dots(const DotImage& image, int x, int top) override
    {
        SurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, image.Width, image.Height));
        // cairo answers a surface in an error state rather than null, so the status has to be
        // asked before the data are touched.
        if (cairo_surface_status(mask.get()) != CAIRO_STATUS_SUCCESS)
            return;
        // Needed before writing the pixels directly, as cairo_surface_mark_dirty is after it.
        cairo_surface_flush(mask.get());
        unsigned char* data = cairo_image_surface_get_data(mask.get());
        const int stride = cairo_image_surface_get_stride(mask.get());
        // Rows lie stride bytes apart, which can be more than Width because cairo pads them.
        for (int y = 0; y < image.Height; ++y)
            for (int i = 0; i < image.Width; ++i)
                data[y * stride + i] = image.At(i, y) ? 0xFF : 0x00;
        cairo_surface_mark_dirty(mask.get());
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        // Black goes only where a dot is set; white dots leave what is already drawn there
        // visible.
        cairo_mask_surface(cr_, mask.get(), x, top);
        cairo_restore(cr_);
    }

    void CutLine(int top, const std::string& label) override
    {
        static const double dash[] = {2.0, 3.0};
        DashedLine(top, dash, 0.80, 0.10, 0.10, "\xE2\x9C\x82 " + label);
    }

    void Mark(MarkKind kind, int top, const std::string& label) override
    {
        cairo_save(cr_);
        if (kind == MarkKind::Pulse)
            cairo_set_source_rgb(cr_, 0.80, 0.10, 0.10);
        else if (kind == MarkKind::Bell)
            cairo_set_source_rgb(cr_, 0.10, 0.25, 0.80);
        else if (kind == MarkKind::Note)
            cairo_set_source_rgb(cr_, 0.85, 0.55, 0.05);
        else
            cairo_set_source_rgb(cr_, 0.45, 0.45, 0.45);
        // 44 wide, within the grey margin, and one pixel lower than its share, so that stacked
        // marks stay apart.
        cairo_rectangle(cr_, 4, top + 1, kMarginWidth - 12, kMarkHeight - 1);
        cairo_fill(cr_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_set_font_size(cr_, kMarkFontSize);
        cairo_move_to(cr_, 7, top + kMarkHeight - 2);
        cairo_show_text(cr_, label.c_str());
        cairo_restore(cr_);
    }

    void PageBreak(int top) override
    {
        static const double dash[] = {6.0, 4.0};
        DashedLine(top, dash, 0.45, 0.45, 0.45, "end of form");
    }

private:
    // A dashed line across the picture in the middle of a normal line at top, labelled in the
    // margin.
    void DashedLine(int top, const double (&dash)[2], double r, double g, double b, const std::string& label)
    {
        // The half puts a line one pixel wide on the middle of a pixel row; without it the line
        // would blur over two. At top 100 it runs at 110.5.
        const double y = top + kLineHeight / 2 + 0.5;
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, r, g, b);
        cairo_set_line_width(cr_, 1.0);
        cairo_set_dash(cr_, dash, 2, 0);
        // Starts at 0, so the line crosses the margin as well.
        cairo_move_to(cr_, 0, y);
        cairo_line_to(cr_, width_, y);
        cairo_stroke(cr_);
        cairo_set_font_size(cr_, kMarkFontSize);
        cairo_move_to(cr_, 4, y - 2);
        cairo_show_text(cr_, label.c_str());
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    int width_;
};

// Same pixels on every machine with the font: grey antialiasing, no hinting.
void SetUpFont(cairo_t* cr)
{
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
    std::unique_ptr<cairo_font_options_t, FontOptionsRelease> options(cairo_font_options_create());
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    // cairo copies the options, so they can be freed when this function returns.
    cairo_set_font_options(cr, options.get());
}

// The family the font system really chose: another font would draw another slip.
std::string ChosenFamily(cairo_t* cr)
{
    // Owned by the context, so it is not destroyed here.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    // An empty name never matches the wanted family, so RenderSlip reports the font as not found.
    if (cairo_scaled_font_get_type(font) != CAIRO_FONT_TYPE_FT)
        return "";
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    // The name is copied while the face is locked; after the unlock the pointer must not be used.
    std::string family = (face && face->family_name) ? face->family_name : "";
    cairo_ft_scaled_font_unlock_face(font);
    return family;
}
}  // namespace

void SurfaceRelease::operator()(cairo_surface_t* surface) const
{
    // Drops one reference; cairo frees the surface with the last one.
    cairo_surface_destroy(surface);
}

RenderResult RenderSlip(std::string_view bytes, const Paper& paper)
{
    RenderResult result;
    MeasureCanvas measure;
    bool cut = false;
    // The layout goes on counting below the limit, so the height can exceed it and is held to it
    // below. What lies beyond is not drawn, and cut tells so.
    int height = LayOutSlip(bytes, paper, measure, kMaxPictureHeight, cut);
    const int width = PictureWidth(paper);
    if (height > kMaxPictureHeight)
        height = kMaxPictureHeight;

    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    // On an error Picture stays null, which is how DrawSlipPng knows that there is nothing to
    // write.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        result.Error = std::string("cannot make the picture: ") +
                       cairo_status_to_string(cairo_surface_status(surface.get()));
        return result;
    }
    ContextPtr cr(cairo_create(surface.get()));
    SetUpFont(cr.get());
    const std::string family = ChosenFamily(cr.get());
    // A missing font is silently replaced by another one, so the name is compared instead of
    // waiting for an error.
    if (family != kFontFamily) {
        result.Error = std::string("font ") + kFontFamily + " not found (got \"" + family +
                       "\"); install the package fonts-dejavu-core";
        return result;
    }
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0.93, 0.93, 0.93);
    // 52 wide: four white pixels remain before the text starts at kMarginWidth.
    cairo_rectangle(cr.get(), 0, 0, kMarginWidth - 4, height);
    cairo_fill(cr.get());

    CairoCanvas canvas(cr.get(), width);
    // The same limit as in the first pass, so both passes leave out the same things and set cut
    // alike.
    LayOutSlip(bytes, paper, canvas, kMaxPictureHeight, cut);
    // Ends the drawing and drops the context's hold on the surface before it is handed over.
    cr.reset();
    cairo_surface_flush(surface.get());
    result.Cut = cut;
    result.Picture = std::move(surface);
    return result;
}

bool WritePng(cairo_surface_t* picture, const std::string& path, std::string& error)
{
    const cairo_status_t status = cairo_surface_write_to_png(picture, path.c_str());
    if (status == CAIRO_STATUS_SUCCESS)
        return true;
    error = "cannot write " + path + ": " + cairo_status_to_string(status);
    return false;
}

}  // namespace slipview
