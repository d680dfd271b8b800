// The screen as the monitor showed it: 640 x 350 EGA pixels stretched to a 4:3 image of square
// pixels, for viewers that ignore a PNG's pixel shape. The converter, the runner and the window
// write it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace display {

constexpr int WIDTH = 1280;  // two image columns for each screen column
constexpr int HEIGHT = 960;  // 4:3, about 2.74 image rows for each screen row

// The image, r, g, b a pixel, for 640 x 350 colour indexes. Sharp: each screen pixel is a solid
// block, and only an image row that straddles two screen rows mixes their colours by its share.
std::vector<std::uint8_t> fourbythree(const std::uint8_t* screen);

// Writes that image as an RGB PNG, through a temporary file renamed into place.
bool write(const std::string& path, const std::uint8_t* screen, std::string& error);

}  // namespace display
