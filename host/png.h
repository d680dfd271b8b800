// PNG files of the EGA screen: palette images in the 16 colours, with a pHYs chunk for the pixel
// shape of 640 x 350 shown at 4:3; and reading any PNG as RGBA.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace png {

// The pHYs chunk: pixels per unit across and down, the unit a metre or none (a shape only).
struct resolution {
  std::uint32_t x, y;
  bool metre;
};
// 640 pixels across 4 units and 350 down 3: 160 and 116 2/3 pixels a unit, 48 : 35.
constexpr resolution ega = {48, 35, false};

// Writes w x h palette indexes (one byte each) with count colours 0xRRGGBB, through a temporary file
// renamed into place, so a failure leaves no partial file. Returns false with a reason.
bool writepalette(const std::string& path, const std::uint8_t* pixels, int w, int h, const std::uint32_t* colours,
                  int count, resolution r, std::string& error);

// Writes w x h colour indexes 0-15 in the EGA palette with the EGA pixel shape.
bool writeindexed(const std::string& path, const std::uint8_t* pixels, int w, int h, std::string& error);

// Writes w x h pixels of three bytes each, r, g, b, with square pixels (no pHYs chunk), the same way.
// Fast compresses least, for files remade often and kept only in a cache (thumbnails).
bool writergb(const std::string& path, const std::uint8_t* rgb, int w, int h, std::string& error, bool fast = false);

// Reads any PNG (palette, grey, RGB, with or without alpha, any depth) as 8-bit RGBA.
bool readrgba(const std::string& path, std::vector<std::uint8_t>& rgba, int& w, int& h, std::string& error);

}  // namespace png
