// Drawing a slip with cairo and writing it as PNG.
#include "tools/slipview/SlipRenderer.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <cstring>

#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/SlipLayout.h"

namespace slipview {

namespace {

// Serves both as the request to cairo and as the name ChosenFamily's answer must match.
constexpr const char* kFontFamily = "DejaVu Sans Mono";
constexpr double kFontSize = 16.0;
constexpr double kBaselineFromBottom = 5.0;  // of a normal line
constexpr double kMarkFontSize = 9.0;

// Owning the context this way releases it on the early return in RenderSlip too.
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
    void Glyph(const std::string&, int, int, int, std::uint8_t) override {}
    void Mark(MarkKind, int, const std::string&) override {}
    void PageBreak(int) override {}
};

// Paints what Layout places. It borrows the context, which must outlive it and already have the
// font set. Each call saves and restores the state, so colours, dashes and the small mark font do
// not leak into the next one.
class CairoCanvas : public SlipCanvas {
public:
    explicit CairoCanvas(cairo_t* cr) : cr_(cr) {}

    void Glyph(const std::string& utf8, int x, int top, int lineHeight, std::uint8_t mode) override
    {
        const double sx = (mode & kDoubleWidthBit) ? 2.0 : 1.0;
        const double sy = (mode & kDoubleHeightBit) ? 2.0 : 1.0;
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        // Characters share the bottom of the line, with the room below the baseline scaled too: on
        // a 40-pixel line a normal one has its baseline at top + 35, a double-height one at top +
        // 30. Translating before scaling keeps x and top in unscaled pixels.
        cairo_translate(cr_, x, top + lineHeight - kBaselineFromBottom * sy);
        cairo_scale(cr_, sx, sy);
        // cairo_show_text moves the current point and cairo_restore does not bring it back, so
        // each character sets its own.
        cairo_move_to(cr_, 0, 0);
        cairo_show_text(cr_, utf8.c_str());
        cairo_restore(cr_);
    }

    void Mark(MarkKind kind, int top, const std::string& label) override
    {
        cairo_save(cr_);
        if (kind == MarkKind::Pulse)
            cairo_set_source_rgb(cr_, 0.80, 0.10, 0.10);
        else if (kind == MarkKind::Bell)
            cairo_set_source_rgb(cr_, 0.10, 0.25, 0.80);
        else
            cairo_set_source_rgb(cr_, 0.45, 0.45, 0.45);
        // The box runs from x = 4 to 48, inside the grey margin band. It is 9 pixels high in a
        // 10-pixel slot, which leaves a gap between stacked marks.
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
        // The half pixel centres the one-pixel line on a pixel row: top = 100 gives 110.5,
        // covering row 110 alone instead of blurring over two.
        const double y = top + kLineHeight / 2 + 0.5;
        const double dash[] = {6.0, 4.0};
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, 0.45, 0.45, 0.45);
        cairo_set_line_width(cr_, 1.0);
        cairo_set_dash(cr_, dash, 2, 0);
        cairo_move_to(cr_, 0, y);
        cairo_line_to(cr_, kPictureWidth, y);
        cairo_stroke(cr_);
        cairo_set_font_size(cr_, kMarkFontSize);
        cairo_move_to(cr_, 4, y - 2);
        cairo_show_text(cr_, "end of form");
        cairo_restore(cr_);
    }

private:
    cairo_t* cr_;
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
    cairo_set_font_options(cr, options.get());
}

// The family the font system really chose: another font would draw another slip.
std::string ChosenFamily(cairo_t* cr)
{
    // The context keeps ownership of this font, so it is not destroyed here. It reflects the
    // settings in force, which is why SetUpFont must run first.
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr);
    // The empty name matches no family, so RenderSlip reports the font as not found.
    if (cairo_scaled_font_get_type(font) != CAIRO_FONT_TYPE_FT)
        return "";
    // The face may be used only until the unlock, so the name is copied before it. Each lock needs
    // its unlock.
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    std::string family = (face && face->family_name) ? face->family_name : "";
    cairo_ft_scaled_font_unlock_face(font);
    return family;
}
}  // namespace

// Defined here so that users of the header need only the forward declaration of the cairo type.
void SurfaceRelease::operator()(cairo_surface_t* surface) const
{
    cairo_surface_destroy(surface);
}

// Lays the slip out twice with the same height limit: first on a canvas that draws nothing, to
// size the image, then on the real one. Both failures return with Picture null and Error set.
RenderResult RenderSlip(std::string_view bytes)
{
    RenderResult result;
    MeasureCanvas measure;
    bool cut = false;
    int height = LayOutSlip(bytes, measure, kMaxPictureHeight, cut);
    // The measured height covers the whole slip, however long, so it is capped before it sizes the
    // image.
    if (height > kMaxPictureHeight)
        height = kMaxPictureHeight;

    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPictureWidth, height));
    // cairo reports a failed creation through the status of the surface, not through a null
    // pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        result.Error = std::string("cannot make the picture: ") +
                       cairo_status_to_string(cairo_surface_status(surface.get()));
        return result;
    }
    ContextPtr cr(cairo_create(surface.get()));
    SetUpFont(cr.get());
    const std::string family = ChosenFamily(cr.get());
    if (family != kFontFamily) {
        result.Error = std::string("font ") + kFontFamily + " not found (got \"" + family +
                       "\"); install the package fonts-dejavu-core";
        return result;
    }
    // A new RGB24 image starts black, so the paper is painted before anything else.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_set_source_rgb(cr.get(), 0.93, 0.93, 0.93);
    // The band ends at x = 52, four pixels before the first character cell.
    cairo_rectangle(cr.get(), 0, 0, kMarginWidth - 4, height);
    cairo_fill(cr.get());

    CairoCanvas canvas(cr.get());
    LayOutSlip(bytes, canvas, kMaxPictureHeight, cut);
    // The context is released before the flush, once all drawing is done; the surface lives on
    // through its own reference.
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
