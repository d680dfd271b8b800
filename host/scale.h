// Sharp scaling of the EGA screen to any size, as the window, the browser page and the picture of the
// monitor show it: each output pixel takes the EGA pixels under it by the share of its area they
// cover, so every EGA pixel is equally wide and an edge blends over one output pixel at most.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>
#include "pc/machine.h"

namespace scale {

// How the colour of an output pixel that two EGA pixels share is rounded. The two differ by up to
// two levels a colour on blended rows, and both stay: the pictures of the monitor are held byte for
// byte against files made before, and the page's canvas against the window's.
enum class rounding {
  // The share in 256ths, rounded down (but never 0), and each byte of the mix rounded down: a
  // multiply and a shift, for the window and the page, which scale whenever the screen changes.
  quick,
  // The exact share and each byte rounded to nearest: the picture of the monitor (host/display.h).
  nearest,
};

// One step of the scale along an axis: output pixel i takes EGA pixel first with weight w/unit and the
// next one with the rest. The unit is 256 for quick rounding and the EGA pixels along the axis for
// nearest; w == unit takes the first pixel alone.
struct tap {
  int first;
  int w;
};

// The steps for out output pixels over in EGA pixels.
std::vector<tap> taps(int out, int in, rounding r = rounding::quick);

// Each of the four bytes of a and b mixed, a by w/256.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = ((a & 0x00FF00FFu) * w + (b & 0x00FF00FFu) * v) >> 8 & 0x00FF00FFu;
  const std::uint32_t ga = (((a >> 8) & 0x00FF00FFu) * w + ((b >> 8) & 0x00FF00FFu) * v) & 0xFF00FF00u;
  return rb | ga;
}

// A target of w x h pixels and the steps that scale the EGA screen (or an image of inw x inh colour
// indexes, at most as tall as the screen) to it.
struct view {
  int w = 0, h = 0;
  int inw = pc::SCREENW, inh = pc::SCREENH;
  rounding round = rounding::quick;
  std::vector<tap> across, down;
  std::vector<std::uint32_t> lines;  // two EGA rows scaled across, w pixels each: an even and an odd one
  int held[2] = {-1, -1};            // the rows lines holds, -1 for none
};
view layout(int w, int h, rounding r = rounding::quick, int inw = pc::SCREENW, int inh = pc::SCREENH);

// EGA rows, 0 at the top: those that changed since the target was last scaled.
using rows = std::bitset<pc::SCREENH>;

// Sets in changed the rows where two screens of 640 x 350 colour indexes differ; false when none does.
bool changes(const std::uint8_t* now, const std::uint8_t* was, rows& changed);

// Output rows [from, to).
struct span {
  int from, to;
};

// Scales screen (v.inw x v.inh colour indexes, 640 x 350 unless laid out otherwise) sharp into target, v.w x v.h pixels of four bytes with
// pitch bytes a row, colour i as colours[i] in the caller's pixel format (any with a byte a
// component). Writes only the output rows that show a changed row, so that every other row must
// hold what an earlier call wrote for the same view and colours; the first call for them has every
// row changed. Appends the spans of rows written to wrote, top to bottom.
void sharp(view& v, const std::uint8_t* screen, const std::array<std::uint32_t, 16>& colours, const rows& changed,
           std::uint8_t* target, int pitch, std::vector<span>& wrote);

}  // namespace scale
