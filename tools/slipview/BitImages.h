// The dots of the ESC/POS image commands: raster (GS v 0, graphics of GS ( L / GS 8 L), columns
// (ESC *, GS *).  Each picture is clipped to the most dots given, so that no command can make
// a picture larger than the paper.
#pragma once

#include <string_view>

#include "tools/slipview/DotImage.h"

namespace slipview {

struct Clip {
    int Width;
    int Height;
};

// GS v 0 m xL xH yL yH d...: the whole command.
DotImage RasterImage(std::string_view command, Clip clip);
// ESC * m nL nH d...: the whole command.  8-dot images (m 0, 1) are 16 dots high.
DotImage ColumnImage(std::string_view command, Clip clip);
// Graphics data of GS ( L / GS 8 L function 112 from its a byte: a bx by c xL xH yL yH d...
DotImage GraphicsImage(std::string_view fromA, Clip clip);
// GS * x y d...: the whole command.
DotImage DefinedImage(std::string_view command, Clip clip);
// image with each dot scaleX by scaleY dots, clipped.
DotImage Scaled(const DotImage& image, int scaleX, int scaleY, Clip clip);

}  // namespace slipview
