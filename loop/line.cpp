// The line tool: first point with its marker, the second Enter that draws, ESC that cancels, and drawline.
#include <cstdlib>
#include "loop/loop.h"

namespace tintora {

namespace {
int sign(int v) { return (v > 0) - (v < 0); }
}  // namespace

void firstpoint(pending& p) {
  pointmsg(row, column);
  restorex(row, column);
  drawsafety(row, column);
  drawx(row, column);  // this drawing is the first-point marker
  drawsafe(row, column);
  p.x1 = row;
  p.y1 = column;
  p.s = 1;
}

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

}  // namespace tintora
