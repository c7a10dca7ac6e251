// Image commands to dots.
#include "tools/slipview/BitImages.h"

#include <algorithm>
#include <cstdint>

namespace slipview {

namespace {

// Turns the bytes of printer image commands into dot pictures. Each decoder reads its header
// through Byte, which gives 0 past the end, so a command cut short still yields a picture, with
// blank dots where data is lacking. The payload goes through Rows or Columns, clipped before the
// picture is allocated, so the sizes a command claims cannot exceed the clip. All decoders but
// DefinedImage then pass the result to Scaled.
unsigned Byte(std::string_view s, std::size_t i)
{
    return i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0u;
}

// Rows of bytesPerRow bytes, the high bit leftmost, starting at data.
DotImage Rows(std::string_view data, unsigned bytesPerRow, unsigned rows, unsigned dotsPerRow, Clip clip)
{
    // A negative clip side becomes 0 before the unsigned cast, which would otherwise turn -1 into
    // a huge limit.
    const int w = static_cast<int>(std::min<unsigned>(dotsPerRow, static_cast<unsigned>(std::max(clip.Width, 0))));
    const int h = static_cast<int>(std::min<unsigned>(rows, static_cast<unsigned>(std::max(clip.Height, 0))));
    DotImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The stride stays bytesPerRow even when w is clipped, so dots cut off never spill
            // into the next row. With 2 bytes per row, dot (10, 1) is bit 0x20 of byte 3.
            const std::size_t at = static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x) / 8;
            if (at < data.size() && (Byte(data, at) & (0x80u >> (x % 8))))
                image.At(x, y) = 1;
        }
    return image;
}

// Columns of bytesPerColumn bytes, the high bit topmost.
DotImage Columns(std::string_view data, unsigned bytesPerColumn, unsigned columns, Clip clip)
{
    const int w = static_cast<int>(std::min<unsigned>(columns, static_cast<unsigned>(std::max(clip.Width, 0))));
    const int h = static_cast<int>(std::min<unsigned>(bytesPerColumn * 8, static_cast<unsigned>(std::max(clip.Height, 0))));
    DotImage image(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const std::size_t at = static_cast<std::size_t>(x) * bytesPerColumn + static_cast<std::size_t>(y) / 8;
            if (at < data.size() && (Byte(data, at) & (0x80u >> (y % 8))))
                image.At(x, y) = 1;
        }
    return image;
}

Clip Shrunk(Clip clip, int sx, int sy)
{
    // Rounds up so that an odd clip is filled: width 385 at scale 2 takes 193 source dots, and
    // Scaled cuts the resulting 386 back to 385.
    return {(clip.Width + sx - 1) / sx, (clip.Height + sy - 1) / sy};
}
}  // namespace

DotImage Scaled(const DotImage& image, int sx, int sy, Clip clip)
{
    // Returned without clipping: the decoders here have already applied the same clip, as Shrunk
    // changes nothing at scale 1.
    if (sx == 1 && sy == 1)
        return image;
    const int w = std::min(image.Width * sx, clip.Width), h = std::min(image.Height * sy, clip.Height);
    DotImage out(std::max(w, 0), std::max(h, 0));
    for (int y = 0; y < out.Height; ++y)
        for (int x = 0; x < out.Width; ++x)
            out.At(x, y) = image.At(x / sx, y / sy);
    return out;
}

DotImage RasterImage(std::string_view c, Clip clip)
{
    const unsigned m = Byte(c, 3) & 3u;
    const unsigned x = Byte(c, 4) + 256u * Byte(c, 5), y = Byte(c, 6) + 256u * Byte(c, 7);
    const int sx = (m & 1u) ? 2 : 1, sy = (m & 2u) ? 2 : 1;
    return Scaled(Rows(c.substr(std::min<std::size_t>(8, c.size())), x, y, x * 8, Shrunk(clip, sx, sy)), sx, sy, clip);
}

DotImage ColumnImage(std::string_view c, Clip clip)
{
    const unsigned m = Byte(c, 2);
    const unsigned n = Byte(c, 3) + 256u * Byte(c, 4);
    const bool tall = m >= 32;
    const bool single = (m & 1u) == 0;
    // m 0 doubles both ways, m 33 neither.
    const int sx = single ? 2 : 1, sy = tall ? 1 : 2;
    return Scaled(Columns(c.substr(std::min<std::size_t>(5, c.size())), tall ? 3 : 1, n, Shrunk(clip, sx, sy)), sx, sy,
                  clip);
}

DotImage GraphicsImage(std::string_view g, Clip clip)
{
    const int sx = Byte(g, 1) == 2 ? 2 : 1, sy = Byte(g, 2) == 2 ? 2 : 1;
    const unsigned x = Byte(g, 4) + 256u * Byte(g, 5), y = Byte(g, 6) + 256u * Byte(g, 7);
    // Here x counts dots, not bytes as in RasterImage: 10 dots take 2 bytes per row, and the 6
    // padding bits are not drawn.
    return Scaled(Rows(g.substr(std::min<std::size_t>(8, g.size())), (x + 7) / 8, y, x, Shrunk(clip, sx, sy)), sx, sy,
                  clip);
}

DotImage DefinedImage(std::string_view c, Clip clip)
{
    const unsigned x = Byte(c, 2), y = Byte(c, 3);
    return Columns(c.substr(std::min<std::size_t>(4, c.size())), y, x * 8, clip);
}

}  // namespace slipview
