// Draws a slip into an image with cairo and writes it as PNG.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "tools/slipview/Paper.h"

typedef struct _cairo_surface cairo_surface_t;

namespace slipview {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const;
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

// The tallest picture drawn, in pixels; a longer slip is drawn up to here.
constexpr int kMaxPictureHeight = 16384;

struct RenderResult {
    SurfacePtr Picture;   // null on failure
    bool Cut = false;     // the slip went on below kMaxPictureHeight
    std::string Error;    // why there is no picture
};

// The picture of the slip that bytes print on paper.
RenderResult RenderSlip(std::string_view bytes, const Paper& paper = SlipPaper());

// Writes picture to path as PNG; false with error set when it cannot.
bool WritePng(cairo_surface_t* picture, const std::string& path, std::string& error);

}  // namespace slipview
