// Sharp scaling of the EGA screen to any 4:3 size, as the window and the browser page show it: each
// output pixel takes the EGA pixels under it by the share of its area they cover, so every EGA pixel
// is equally wide and an edge blends over one output pixel at most.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scale {

// One step of the scale along an axis: output pixel i takes EGA pixel first with weight w/256 and the
// next one with the rest.
struct tap {
  int first;
  int w;
};

// The steps for out output pixels over in EGA pixels.
inline std::vector<tap> taps(int out, int in) {
  std::vector<tap> t(static_cast<std::size_t>(std::max(out, 0)));
  for (int i = 0; i < out; i++) {
    const long first = static_cast<long>(i) * in / out;
    // The share of output pixel [i, i + 1) that EGA pixel first covers, in 256ths: its right edge lies
    // at (first + 1) * out / in output pixels.
    const long covered = ((first + 1) * out - static_cast<long>(i) * in) * 256 / in;
    t[static_cast<std::size_t>(i)] = {static_cast<int>(first), static_cast<int>(std::clamp(covered, 1L, 256L))};
  }
  return t;
}

// Each of the four bytes of a and b mixed, a by w/256.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = ((a & 0x00FF00FFu) * w + (b & 0x00FF00FFu) * v) >> 8 & 0x00FF00FFu;
  const std::uint32_t ga = (((a >> 8) & 0x00FF00FFu) * w + ((b >> 8) & 0x00FF00FFu) * v) & 0xFF00FF00u;
  return rb | ga;
}

}  // namespace scale
