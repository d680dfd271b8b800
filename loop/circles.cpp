// Circle mode: its loop, the circle tool with its radius and size test, and drawoval.
#include <cstdint>
#include <cstdlib>
#include "loop/loop.h"

namespace tintora {

namespace {

// Second Enter with a centre pending: the radius is the larger axis distance to the crosshair.
void circleto(pending& p) {
  const i16 color = endcolor(circlemode, p, 71);
  if (color == -1) return;
  say(71, "Circle mode");
  restorex(row, column);
  restorety(p.x1, p.y1);
  const int c = std::abs(row - p.x1), d = std::abs(column - p.y1);
  const int b = c > d ? c : d;
  const int g = std::abs(p.x1), h = std::abs(p.y1);
  const int e = h + b, f = g + b;
  if (e < 205 && f < 315)
    drawoval(p.x1, p.y1, static_cast<i16>(b), color);
  else
    say(71, "Circle too big");
  crosshair();
  p.s = 0;
}

}  // namespace

void circles() {
  pending p;
  crosshair();
  for (;;) {
    const int k = readkey();
    if (k == K_ENTER) {
      if (p.s)
        circleto(p);
      else
        firstpoint(p);
    } else if (k == K_ESC || k == K_F2) {
      if (p.s) {
        cancelpoint(circlemode, p, 71);
      } else {
        funcline();
        restorex(row, column);
        return;
      }
    } else if (k == K_F10) {
      clearscreen(circlemode, p);
    } else {
      command(circlemode, k, p);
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
