// PNG files of the EGA screen: palette images in the 16 colours, with a pHYs chunk for the pixel
// shape of 640 x 350 shown at 4:3; and reading any PNG as RGBA.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace png {

// Writes w x h colour indexes 0-15 as a palette PNG, through a temporary file renamed into place, so a
// failure leaves no partial file. Returns false with a reason.
bool writeindexed(const std::string& path, const std::uint8_t* pixels, int w, int h, std::string& error);

// Reads any PNG (palette, grey, RGB, with or without alpha, any depth) as 8-bit RGBA.
bool readrgba(const std::string& path, std::vector<std::uint8_t>& rgba, int& w, int& h, std::string& error);

}  // namespace png
