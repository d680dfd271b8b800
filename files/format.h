// The picture and block file formats, as the program writes and reads them and as every other
// program that exchanges these files (the converter, the dumps' print area) must see them.
#pragma once
#include <array>
#include <cstdint>
#include "screen/screen.h"

namespace tintora {

// One record: x and y as 16-bit little-endian integers, then the colour byte.
constexpr int RECORDSIZE = 5;
using record = std::array<std::uint8_t, RECORDSIZE>;  // one record as it lies in the file
struct pixels {
  std::int16_t x;
  std::int16_t y;
  std::int8_t z;
};

constexpr record encode(int x, int y, int z) {
  return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>((x >> 8) & 0xFF),
          static_cast<std::uint8_t>(y & 0xFF), static_cast<std::uint8_t>((y >> 8) & 0xFF),
          static_cast<std::uint8_t>(z & 0xFF)};
}

constexpr pixels decode(const record& r) {
  return {static_cast<std::int16_t>(r[0] | (r[1] << 8)), static_cast<std::int16_t>(r[2] | (r[3] << 8)),
          static_cast<std::int8_t>(r[4])};
}

// A file's name as the program makes it from the name typed at its prompt, which takes only letters
// and digits: cut to a DOS name (pc::DOS_NAMELENGTH characters), then the extension of its kind.
constexpr const char* PICTUREEXT = ".pcs";
constexpr const char* BLOCKEXT = ".cat";

// x of 1000 ends the records: a picture ends with 1000, 1000, 0; a block with 1000 three times.
constexpr std::int16_t ENDMARK = 1000;
constexpr int BATCH = 1000;  // records read at a time, as the program has always read them

// A picture file holds every non-black pixel of the picture area (screen rows TOPROW-BOTTOMROW,
// PICTUREW columns), row by row, left to right.

// A block of half-size a: 2a pixels wide and 1.5a high, centred 0.75a above its bottom row, all
// truncated as the stored files were made. Its file starts with a, then the records relative to its
// bottom-left pixel, the bottom row first, y counted upward.
constexpr int blockwidth(int a) { return 2 * a; }
constexpr int blockheight(int a) { return a * 3 / 2; }
constexpr int blockoffset(int a) { return a * 3 / 4; }

// The half-sizes the cut box can take: it starts at 5, and grows only while its centre's distance to
// rows 27 and 340 allows, which stops it at 156.
constexpr int MINHALF = 5;
constexpr int MAXHALF = 156;

// Whether a block of half-size a pastes centred at screen (x1, y1): the test looks at the half-size
// only, whatever the records hold.
constexpr bool blockfits(int x1, int y1, int a) { return !(x1 + a > 631 || x1 - a < 1 || y1 + a > 340 || y1 - a < 27); }

}  // namespace tintora
