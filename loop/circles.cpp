// Circle mode: its loop, and the circle tool with its radius and size test.
#include <cstdlib>
#include "loop/loop.h"
#include "pc/session.h"

namespace tintora {

namespace {

// Second Enter with a centre pending: the radius is the larger axis distance to the crosshair.
void circleto(pending& p) {
  const i16 color = endcolor(circlemode, p, BLANKW);
  if (color == -1) return;
  say(BLANKW, "Circle mode");
  restorex(row, column);
  restorety(p.x1, p.y1);
  const int c = std::abs(row - p.x1), d = std::abs(column - p.y1);
  const int b = c > d ? c : d;
  const int g = std::abs(p.x1), h = std::abs(p.y1);
  const int e = h + b, f = g + b;
  if (e < 205 && f < 315) {
    drawoval(p.x1, p.y1, static_cast<i16>(b), color);
    pc::stepped();
  } else {
    say(BLANKW, "Circle too big");
  }
  crosshair();
  p.s = false;
}

}  // namespace

void circles() {
  pending p;
  crosshair();
  for (;;) {
    pc::rest(false, p.s);
    const int k = readkey();
    if (k == K_ENTER) {
      if (p.s)
        circleto(p);
      else
        firstpoint(p);
    } else if (k == K_ESC || k == K_F2) {
      if (p.s) {
        cancelpoint(circlemode, p, BLANKW);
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

}  // namespace tintora
