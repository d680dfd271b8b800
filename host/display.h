// The screen as the monitor showed it: 640 x 350 EGA pixels stretched to a 4:3 image of square
// pixels, for viewers that ignore a PNG's pixel shape. The converter, the runner and the window
// write it, and the converter's thumbnails are the same at a file manager's size.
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

// w x h colour indexes (at most 640 x 350) as the monitor shows them, scaled sharp to outw x outh.
// Smaller than the indexes, the image is scaled sharp to a whole multiple of its size at least as
// large and each square of that averaged, so that a line one pixel thin still shows.
std::vector<std::uint8_t> shown(const std::uint8_t* indexes, int w, int h, int outw, int outh);

// The size of w x h EGA pixels shown in their monitor shape within a square of size x size: the
// longer side size, the other at least 1.
void thumbsize(int w, int h, int size, int& outw, int& outh);

// Writes w x h colour indexes so shown within size x size as an RGB PNG, as write does.
bool thumbnail(const std::string& path, const std::uint8_t* indexes, int w, int h, int size, std::string& error);

}  // namespace display
