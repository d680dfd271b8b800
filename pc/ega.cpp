// The EGA's planar display memory with its latches, sequencer map mask and graphics controller:
// set/reset, rotate and logical function, read map select and bit mask, in write mode 0 and read mode 0.
#include "pc/ega.h"
#include "pc/machine.h"

namespace pc {

std::array<std::array<std::uint8_t, 65536>, 4> plane{};
std::array<std::uint8_t, 4> latch{};
std::array<std::uint8_t, 8> seqreg{};
std::array<std::uint8_t, 16> gcreg{};
std::uint8_t seqindex = 0, gcindex = 0;
void (*memwrite)(std::uint16_t offset, std::uint8_t value) = nullptr;

void outp(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case SC_INDEX: seqindex = value & 7; break;
    case SC_DATA: seqreg[seqindex] = value; break;
    case GC_INDEX: gcindex = value & 15; break;
    case GC_DATA: gcreg[gcindex] = value; break;
    default: break;  // ports the PC does not model take the write and do nothing
  }
}

void outpw(std::uint16_t port, std::uint16_t value) {
  outp(port, static_cast<std::uint8_t>(value & 0xFF));
  outp(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t peekb(std::uint16_t offset) {
  for (int i = 0; i < 4; i++) latch[i] = plane[i][offset];
  return latch[gcreg[GC_READMAP] & 3];
}

void pokeb(std::uint16_t offset, std::uint8_t value) {
  const int rotate = gcreg[GC_DATAROTATE] & 7;
  const int function = (gcreg[GC_DATAROTATE] >> 3) & 3;
  const std::uint8_t data = static_cast<std::uint8_t>((value >> rotate) | (value << (8 - rotate)));
  const std::uint8_t mask = gcreg[GC_BITMASK];
  for (int i = 0; i < 4; i++) {
    if (!(seqreg[SC_MAPMASK] & (1 << i))) continue;
    std::uint8_t d = data;
    if (gcreg[GC_ENABLESETRESET] & (1 << i)) d = (gcreg[GC_SETRESET] & (1 << i)) ? 0xFF : 0x00;
    switch (function) {
      case 1: d &= latch[i]; break;
      case 2: d |= latch[i]; break;
      case 3: d ^= latch[i]; break;
      default: break;
    }
    plane[i][offset] = static_cast<std::uint8_t>((d & mask) | (latch[i] & ~mask));
  }
  if (memwrite) memwrite(offset, value);
}

int pixel(int x, int y) {
  if (videomode != 16 || x < 0 || x >= SCREENW || y < 0 || y >= SCREENH) return 0;
  const int offset = y * 80 + x / 8;
  const int bit = 0x80 >> (x & 7);
  int c = 0;
  for (int i = 0; i < 4; i++)
    if (plane[i][offset] & bit) c |= 1 << i;
  return c;
}

void screenshot(std::array<std::uint8_t, SCREENW * SCREENH>& out) {
  for (int y = 0; y < SCREENH; y++)
    for (int x = 0; x < SCREENW; x++) out[y * SCREENW + x] = static_cast<std::uint8_t>(pixel(x, y));
}

}  // namespace pc
