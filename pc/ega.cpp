// The EGA's planar display memory with its latches, sequencer map mask and graphics controller:
// set/reset, rotate and logical function, read map select and bit mask, in write mode 0 and read mode 0;
// and the planes read as colours for the front ends.
#include "pc/ega.h"
#include "pc/machine.h"
#include <bit>
#include <cstring>

namespace pc {

alignas(4) std::array<std::array<std::uint8_t, 4>, 65536> vram{};
std::array<std::uint8_t, 4> latch{};
std::array<std::uint8_t, 8> seqreg{};
std::array<std::uint8_t, 16> gcreg{};
std::uint8_t seqindex = 0, gcindex = 0;

namespace {

// The four plane bytes of an offset are copied to and from one word, so plane i is byte i of the
// word in memory, and the colours of an offset's eight pixels go to the screen as one word, the
// leftmost its byte 0: the low byte first, on every machine the program is built for.
static_assert(std::endian::native == std::endian::little);

// Bit i of a nibble as 0xFF in the byte of plane i of a word of four plane bytes.
constexpr std::array<std::uint32_t, 16> spread = [] {
  std::array<std::uint32_t, 16> t{};
  for (int n = 0; n < 16; n++)
    for (int i = 0; i < 4; i++)
      if (n & (1 << i)) t[n] |= 0xFFu << (8 * i);
  return t;
}();

// The logical function of register 3 as masks on data d and latch l:
// result = ((d & (l | keep)) | (l & set)) ^ (l & flip), so no function needs a test.
struct logic {
  std::uint32_t keep, set, flip;
};
constexpr std::array<logic, 4> functions = {{
    {~0u, 0, 0},    // replace
    {0, 0, 0},      // AND with the latch
    {~0u, ~0u, 0},  // OR with the latch
    {~0u, 0, ~0u},  // XOR with the latch
}};

// Bit 7 of a plane byte is the leftmost of its eight pixels: byte i of unpacked[b] is bit 7 - i of b,
// so that the four planes' bytes looked up, shifted by their plane number and or-ed, hold the eight
// pixels' colours, the leftmost in the low byte, which is the first in memory.
constexpr std::array<std::uint64_t, 256> unpacked = [] {
  std::array<std::uint64_t, 256> t{};
  for (int b = 0; b < 256; b++)
    for (int i = 0; i < 8; i++)
      if (b & (0x80 >> i)) t[static_cast<std::size_t>(b)] |= std::uint64_t{1} << (8 * i);
  return t;
}();

// The colours of the eight pixels of display offset at, as above.
std::uint64_t eight(std::size_t at) {
  return unpacked[vram[at][0]] | unpacked[vram[at][1]] << 1 | unpacked[vram[at][2]] << 2 | unpacked[vram[at][3]] << 3;
}

std::uint32_t word(const std::array<std::uint8_t, 4>& bytes) {
  std::uint32_t w;
  std::memcpy(&w, bytes.data(), 4);
  return w;
}

// The write path's registers decoded into words of four plane bytes, kept beside the raw registers
// by every data port write, so that a display write reads each once and tests none of them.
struct decoded {
  std::uint32_t mapmask = 0;  // 0xFF in the byte of each plane that takes writes
  std::uint32_t enable = 0;   // 0xFF in the byte of each plane that takes set/reset
  std::uint32_t fixed = 0;    // the set/reset bits of those planes, as 0xFF or 0
  std::uint32_t bitmask = 0;  // the bit mask in every byte
  logic function = functions[0];
  int rotate = 0;
};
decoded wide;

// Inlined into outp always, so that where the index is known the decoding of the other registers
// drops out and a register write stays one or two stores.
[[gnu::always_inline]] inline void decodegc(std::uint8_t index) {
  const std::uint8_t v = gcreg[index];
  switch (index) {
    case GC_SETRESET:
    case GC_ENABLESETRESET:
      wide.enable = spread[gcreg[GC_ENABLESETRESET] & 15];
      wide.fixed = spread[gcreg[GC_SETRESET] & 15] & wide.enable;
      break;
    case GC_DATAROTATE:
      wide.rotate = v & 7;
      wide.function = functions[v >> 3 & 3];
      break;
    case GC_BITMASK: wide.bitmask = v * 0x01010101u; break;
    default: break;
  }
}

[[gnu::always_inline]] inline void decodeseq(std::uint8_t index) {
  if (index == SC_MAPMASK) wide.mapmask = spread[seqreg[index] & 15];
}

}  // namespace

void decoderegisters() {
  for (std::uint8_t i = 0; i < 8; i++) decodeseq(i);
  for (std::uint8_t i = 0; i < 16; i++) decodegc(i);
}

void outp(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case SC_INDEX: seqindex = value & 7; break;
    case SC_DATA:
      seqreg[seqindex] = value;
      decodeseq(seqindex);
      break;
    case GC_INDEX: gcindex = value & 15; break;
    case GC_DATA:
      gcreg[gcindex] = value;
      decodegc(gcindex);
      break;
    default: break;  // ports the PC does not model take the write and do nothing
  }
}

void outpw(std::uint16_t port, std::uint16_t value) {
  outp(port, static_cast<std::uint8_t>(value & 0xFF));
  outp(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t peekb(std::uint16_t offset) {
  latch = vram[offset];
  return latch[gcreg[GC_READMAP] & 3];
}

void pokeb(std::uint16_t offset, std::uint8_t value) {
  const std::uint32_t l = word(latch);
  const decoded& w = wide;
  const std::uint8_t rotated = static_cast<std::uint8_t>(value >> w.rotate | value << (8 - w.rotate));
  std::uint32_t d = (rotated * 0x01010101u & ~w.enable) | w.fixed;
  d = ((d & (l | w.function.keep)) | (l & w.function.set)) ^ (l & w.function.flip);
  d = ((d ^ l) & w.bitmask) ^ l;
  const std::uint32_t old = word(vram[offset]);
  d = ((d ^ old) & w.mapmask) ^ old;
  std::memcpy(vram[offset].data(), &d, 4);
  if (memorywatcher) [[unlikely]]
    memorywatcher(offset, value);
}

int pixel(int x, int y) {
  if (videomode != 16 || x < 0 || x >= SCREENW || y < 0 || y >= SCREENH) return 0;
  return static_cast<int>(eight(static_cast<std::size_t>(y * 80 + x / 8)) >> 8 * (x & 7) & 15);
}

void screenshot(std::array<std::uint8_t, SCREENW * SCREENH>& out) {
  if (videomode != 16) {
    out.fill(0);
    return;
  }
  for (std::size_t i = 0; i < SCREENW * SCREENH / 8; i++) {
    const std::uint64_t colours = eight(i);
    std::memcpy(&out[i * 8], &colours, 8);
  }
}

bool screenchanges(std::array<std::uint8_t, SCREENW * SCREENH>& out, seenplanes& seen, std::bitset<SCREENH>& changed) {
  constexpr std::size_t row = SCREENW / 8;  // bytes of a plane a row
  bool any = false;
  if (videomode != seen.mode) {
    seen.mode = videomode;
    seen.planes.fill({{0xFF, 0xFF, 0xFF, 0xFF}});  // unlike any planes, so that every row is converted
    changed.set();
    any = true;
    if (videomode != 16) out.fill(0);
  }
  if (videomode != 16) return any;
  for (std::size_t y = 0; y < SCREENH; y++) {
    if (std::memcmp(&seen.planes[y * row], &vram[y * row], row * 4) == 0) continue;
    std::memcpy(&seen.planes[y * row], &vram[y * row], row * 4);
    for (std::size_t i = y * row; i < (y + 1) * row; i++) {
      const std::uint64_t colours = eight(i);
      std::memcpy(&out[i * 8], &colours, 8);
    }
    changed.set(y);
    any = true;
  }
  return any;
}

}  // namespace pc
