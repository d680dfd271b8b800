// Pictures and blocks read and written in the program's own record layout (files/format.h).
#include "convert/pictures.h"
#include "pc/machine.h"

namespace convert {

namespace {

using tintora::ENDMARK;
using tintora::RECORDSIZE;

// Low byte first, taken as unsigned so that a byte above 127 does not spill its sign into the high
// one; the result is then signed, so E8 03 is 1000 and FF FF is -1. Both bytes must exist:
// readblock checks the length first.
int word(const std::string& bytes, std::size_t at) {
  const auto lo = static_cast<std::uint8_t>(bytes[at]), hi = static_cast<std::uint8_t>(bytes[at + 1]);
  return static_cast<std::int16_t>(lo | (hi << 8));
}

void putword(std::string& out, int v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void putrecord(std::string& out, int x, int y, int z) {
  const tintora::record r = tintora::encode(x, y, z);
  out.append(reinterpret_cast<const char*>(r.data()), r.size());
}

// Records from offset `from` up to the terminator, handed to put as (x, y, colour). The colour byte
// reaches the EGA's map mask, which keeps its low four bits. False when the bytes end first.
template <class F>
bool records(const std::string& bytes, std::size_t from, std::string& error, F put) {
  // No end condition, since only the terminator or running out of bytes stops the loop. The length
  // is tested before each record is touched, and ending exactly between records gets a different
  // message from ending within one.
  for (std::size_t at = from;; at += RECORDSIZE) {
    if (at + RECORDSIZE > bytes.size()) {
      error = at == bytes.size() ? "ends before its end record" : "ends inside a record";
      error += " (offset " + std::to_string(at) + ")";
      return false;
    }
    tintora::record r;
    for (int i = 0; i < RECORDSIZE; i++) r[i] = static_cast<std::uint8_t>(bytes[at + i]);
    const tintora::pixels p = tintora::decode(r);
    // Only x is compared, and nothing after the end record is looked at.
    if (p.x == ENDMARK) return true;
    put(p.x, p.y, static_cast<std::uint8_t>(p.z) & 0x0F);
  }
}

}  // namespace

image blank(int w, int h) {
  image i;
  i.w = w;
  i.h = h;
  i.index.assign(static_cast<std::size_t>(w) * h, 0);
  return i;
}

// Records are painted in file order, so a later one for the same pixel wins. On failure the screen
// holds what was drawn up to then.
bool readpicture(const std::string& bytes, image& screen, std::string& error) {
  screen = blank(pc::SCREENW, pc::SCREENH);
  return records(bytes, 0, error, [&](int x, int y, int z) {
    if (x >= 0 && x < pc::SCREENW && y >= SAVETOP && y <= SAVEBOTTOM) screen.at(x, y) = static_cast<std::uint8_t>(z);
  });
}

std::string writepicture(const image& screen) {
  std::string out;
  // Black pixels get no record, because reading starts from an all-black image.
  for (int y = SAVETOP; y <= SAVEBOTTOM; y++)
    for (int x = 0; x < pc::SCREENW; x++)
      if (const int z = screen.at(x, y)) putrecord(out, x, y, z);
  putrecord(out, ENDMARK, ENDMARK, 0);
  return out;
}

bool readblock(const std::string& bytes, image& block, std::string& error) {
  if (bytes.size() < 2) {
    error = "ends before its half-size";
    return false;
  }
  const int a = word(bytes, 0);
  // The word is signed, so 0 and negative values are refused here too, before the block's size is
  // worked out and allocated.
  if (a < 1 || a > MAXHALF) {
    error = "gives the half-size " + std::to_string(a) + ", not one of 1 to " + std::to_string(MAXHALF) +
            ": not a block file";
    return false;
  }
  const int c = blockwidth(a), d = blockheight(a);
  block = blank(c, d);
  return records(bytes, 2, error, [&](int x, int y, int z) {
    // Turns the upward y into a row from the top: in a block 10 high, y 0 is row 9 and y 9 is row
    // 0. Records outside the block are dropped.
    if (x >= 0 && x < c && y >= 0 && y < d) block.at(x, d - 1 - y) = static_cast<std::uint8_t>(z);
  });
}

// The argument a goes only into the header, while the rows and columns come from the image, so the
// two must agree. Rows are written bottom first, undoing the flip in readblock.
std::string writeblock(const image& block, int a) {
  std::string out;
  putword(out, a);
  const int d = block.h;
  for (int y = 0; y < d; y++)
    for (int x = 0; x < block.w; x++)
      if (const int z = block.at(x, d - 1 - y)) putrecord(out, x, y, z);
  for (int i = 0; i < 3; i++) putword(out, ENDMARK);
  return out;
}

}  // namespace convert
