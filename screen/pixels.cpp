// The six pixel routines, register by register through the EGA, in 16-bit arithmetic, and the pixel
// a write lands on: the odd offsets of negative and too-large px are part of how the program has
// always drawn.
#include <bit>
#include "pc/ega.h"
#include "screen/screen.h"

namespace tintora {

namespace {

// The byte offset is 32-bit arithmetic cut to 16 bits; a negative remainder gives mask 0.
struct address {
  std::uint16_t offset;
  std::uint8_t mask;
};

address locate(i16 px, i16 py) {
  const std::int32_t off = 80 * static_cast<std::int32_t>(py) + px / 8;
  const int r = px % 8;
  return {static_cast<std::uint16_t>(off), static_cast<std::uint8_t>(r >= 0 ? 0x80 >> r : 0)};
}

// Flattened: with the whole program optimised together, every register write and display access
// inlines here, where the register numbers are known, so each costs a store or two.
[[gnu::flatten]] void setpixel(i16 px, i16 py, i16 color) {
  const address a = locate(px, py);
  pc::outp(pc::GC_INDEX, pc::GC_BITMASK);
  pc::outp(pc::GC_DATA, a.mask);
  pc::outp(pc::SC_INDEX, pc::SC_MAPMASK);
  pc::outp(pc::SC_DATA, 0x0F);
  pc::peekb(a.offset);  // loads the latches; the seven other pixels of the byte come from them
  pc::pokeb(a.offset, 0);
  pc::outp(pc::SC_INDEX, pc::SC_MAPMASK);
  pc::outp(pc::SC_DATA, static_cast<std::uint8_t>(color & 0xFF));
  pc::pokeb(a.offset, 0xFF);
  pc::outp(pc::SC_INDEX, pc::SC_MAPMASK);
  pc::outp(pc::SC_DATA, 0x0F);
  pc::outp(pc::GC_INDEX, pc::GC_DATAROTATE);
  pc::outp(pc::GC_DATA, 0);
  pc::outp(pc::GC_INDEX, pc::GC_BITMASK);
  pc::outp(pc::GC_DATA, 0xFF);
}

i16 getpixel(i16 px, i16 py) {
  const address a = locate(px, py);
  i16 result = 0;
  for (int i = 0; i < 4; i++) {
    pc::outpw(pc::GC_INDEX, static_cast<std::uint16_t>(i << 8 | pc::GC_READMAP));
    pc::outpw(pc::GC_INDEX, pc::GC_MODE);
    if (pc::peekb(a.offset) & a.mask) result = static_cast<i16>(result | (1 << i));
  }
  return result;
}

}  // namespace

i16 screenx(i16 x) { return static_cast<i16>(x + 319); }

i16 screeny(i16 y) {
  const i16 q = static_cast<i16>(static_cast<i16>(y * 93) >> 7);  // the product wraps at 16 bits
  return static_cast<i16>(175 - q);
}

// Where locate puts it: a px off either side on the row before or after, or nowhere with mask 0; a
// py past the last row beyond the screen.
int spot(i16 px, i16 py) {
  const address a = locate(px, py);
  if (a.mask == 0 || a.offset >= SCREENW * SCREENH / 8) return -1;
  return a.offset * 8 + std::countl_zero(a.mask);
}

void plots(i16 x, i16 y, i16 color) { setpixel(screenx(x), screeny(y), color); }
i16 readpixel(i16 x, i16 y) { return getpixel(screenx(x), screeny(y)); }
void quickplot(i16 x, i16 y, i16 color) { setpixel(x, y, color); }
i16 quickread(i16 x, i16 y) { return getpixel(x, y); }
void blockplot(i16 x, i16 y, i16 color) { setpixel(x, y, color); }
i16 blockread(i16 x, i16 y) { return getpixel(x, y); }

}  // namespace tintora
