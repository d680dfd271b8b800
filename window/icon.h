// The icon, drawn on the pixel grid at each size so that it stays crisp when small: the sixteen EGA
// colours as swatches under the plus-shaped crosshair of the drawing screen.
#pragma once
#include <cstdint>
#include <vector>

namespace icon {

// The sizes installed in the icon theme.
constexpr int sizes[] = {16, 24, 32, 48, 64, 128, 256};

// n x n pixels, 0xRRGGBB row by row.
std::vector<std::uint32_t> draw(int n);

}  // namespace icon
