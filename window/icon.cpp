// The icon's pixels. Every edge lies on a whole pixel: a frame, a 4 x 4 grid of swatches of whole
// pixels each, and a white crosshair with a black rim through the middle, all scaled by whole steps.
#include "window/icon.h"
#include <algorithm>
#include "pc/machine.h"

namespace icon {

std::vector<std::uint32_t> draw(int n) {
  constexpr std::uint32_t frame = 0x404040, white = 0xFFFFFF, black = 0x000000;
  std::vector<std::uint32_t> p(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), frame);
  const int margin = std::max(1, n / 16);
  const int cell = (n - 2 * margin) / 4;
  const int left = (n - 4 * cell) / 2;
  auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t c) {
    for (int y = std::max(y0, 0); y < std::min(y1, n); y++)
      for (int x = std::max(x0, 0); x < std::min(x1, n); x++) p[static_cast<std::size_t>(y) * n + x] = c;
  };
  for (int i = 0; i < 16; i++) {
    const int x = left + (i % 4) * cell, y = left + (i / 4) * cell;
    fill(x, y, x + cell, y + cell, pc::palette[static_cast<std::size_t>(i)]);
  }
  // The crosshair: arms from the middle of the outer swatches, white of an even width about the
  // centre line between the swatches, and a rim of black around it from 24 pixels up.
  const int mid = left + 2 * cell, half = std::max(1, n / 48), rim = n >= 24 ? std::max(1, n / 48) : 0;
  const int from = left + cell / 2, to = left + 4 * cell - cell / 2;
  fill(from - rim, mid - half - rim, to + rim, mid + half + rim, black);
  fill(mid - half - rim, from - rim, mid + half + rim, to + rim, black);
  fill(from, mid - half, to, mid + half, white);
  fill(mid - half, from, mid + half, to, white);
  return p;
}

}  // namespace icon
