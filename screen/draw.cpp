// The drawing primitives in plane coordinates: drawline, and drawoval for circles, both through plots.
#include <cstdint>
#include <cstdlib>
#include "screen/screen.h"

namespace tintora {

namespace {
int sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

// An x-major line plots dxabs points and never its end column; the minor coordinate steps before the plot.
void drawline(i16 x1, i16 y1, i16 x2, i16 y2, i16 color) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int sdx = sign(dx), sdy = sign(dy);
  const int dxabs = std::abs(dx), dyabs = std::abs(dy);
  int px = x1, py = y1;
  int xacc = 0, yacc = 0;
  if (dxabs >= dyabs) {
    for (int i = 0; i < dxabs; i++) {
      yacc += dyabs;
      if (yacc >= dxabs) {
        yacc -= dxabs;
        py += sdy;
      }
      plots(static_cast<i16>(px), static_cast<i16>(py), color);
      px += sdx;
    }
  } else {
    for (int i = 0; i <= dyabs; i++) {
      xacc += dxabs;
      if (xacc >= dyabs) {
        xacc -= dyabs;
        px += sdx;
      }
      plots(static_cast<i16>(px), static_cast<i16>(py), color);
      py += sdy;
    }
  }
}

// A midpoint walk with both semi-axes b. The start values of d have terms past 32 bits for radii
// near 204, so they are summed in 64 bits; every sum, and d itself, fits in 32.
void drawoval(i16 x1, i16 y1, i16 b, i16 color) {
  const std::int32_t a_square = b * b, b_square = b * b;
  const std::int32_t two_a_square = 2 * a_square, four_a_square = 4 * a_square;
  const std::int32_t two_b_square = 2 * b_square, four_b_square = 4 * b_square;
  std::int32_t row = b, col = 0;  // row: vertical offset, col: horizontal offset
  auto plot = [&](std::int32_t dx, std::int32_t dy) {
    plots(static_cast<i16>(x1 + dx), static_cast<i16>(y1 + dy), color);
  };
  std::int32_t d = static_cast<std::int32_t>(std::int64_t{two_a_square} * (row - 1) * row + a_square +
                                             std::int64_t{1 - a_square} * two_b_square);
  while (row * a_square > col * b_square) {
    plot(col, row);
    plot(col, -row);
    plot(-col, row);
    plot(-col, -row);
    if (d >= 0) {
      row--;
      d -= four_a_square * row;
    }
    d += two_b_square * (2 * col + 3);
    col++;
  }
  d = static_cast<std::int32_t>(std::int64_t{two_b_square} * (col + 1) * col +
                                std::int64_t{two_a_square} * (row * (row - 2) + 1) +
                                std::int64_t{1 - two_a_square} * b_square);
  while (row != -1) {
    plot(col, row);
    plot(col, -row);
    plot(-col, -row);
    plot(-col, row);
    if (d <= 0) {
      col++;
      d += four_b_square * col;
    }
    row--;
    d += two_a_square * (3 - 2 * row);
  }
}

}  // namespace tintora
