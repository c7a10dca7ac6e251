// A picture of printed dots, one byte per dot (0 white, 1 black), rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace slipview {

struct DotImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Dots;

    DotImage() = default;
    DotImage(int width, int height)
        : Width(width), Height(height), Dots(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
    }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint8_t& At(int x, int y) { return Dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)]; }
    std::uint8_t At(int x, int y) const
    {
        return Dots[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
    }
};

}  // namespace slipview
