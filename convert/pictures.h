// Picture files (.pcs) and block files (.cat) as images of EGA colour indexes: what tintora-convert
// reads and writes, as calls the tests can make directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "files/format.h"

namespace convert {

// The rows, half-sizes and block geometry are the program's own (files/format.h).
constexpr int SAVETOP = tintora::TOPROW;
constexpr int SAVEBOTTOM = tintora::BOTTOMROW;
constexpr int SAVEROWS = SAVEBOTTOM - SAVETOP + 1;
using tintora::MINHALF;
using tintora::MAXHALF;
using tintora::blockwidth;
using tintora::blockheight;

// Colour indexes 0-15, row by row from the top left.
struct image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> index;
  std::uint8_t& at(int x, int y) { return index[static_cast<std::size_t>(y) * w + x]; }
  std::uint8_t at(int x, int y) const { return index[static_cast<std::size_t>(y) * w + x]; }
};

image blank(int w, int h);

// The 640 x 350 screen a picture file draws: records outside the save area are left out, so every
// row outside it stays black. False with a reason for a file that ends before its terminator.
bool readpicture(const std::string& bytes, image& screen, std::string& error);
// The bytes the program saves for this screen (640 x 350): rows 15-335 only.
std::string writepicture(const image& screen);

// A block file as an image of its own size; a record (x, y) counts y upward from the bottom row.
// False with a reason for a file without a plausible header or ending before its terminator.
bool readblock(const std::string& bytes, image& block, std::string& error);
// The bytes the program cuts for this block; its size must be that of a half-size.
std::string writeblock(const image& block, int a);

}  // namespace convert
