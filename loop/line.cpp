// The line tool: the first Enter with its marker, the second Enter that asks for the colour and
// draws, and ESC that cancels a pending point; the circle tool shares all but the drawing.
#include "loop/loop.h"
#include "pc/session.h"

namespace tintora {

void firstpoint(pending& p) {
  pointmsg(row, column);
  restorex(row, column);
  drawsafety(row, column);
  drawx(row, column);  // this drawing is the first-point marker
  drawsafe(row, column);
  p.x1 = row;
  p.y1 = column;
  p.s = true;
}

void lineto(pending& p) {
  const i16 color = endcolor(linemode, p, SHORTW);
  if (color == -1) return;
  restorex(row, column);
  restorety(p.x1, p.y1);
  drawline(p.x1, p.y1, row, column, color);
  pc::stepped();
  crosshair();  // saved after the line, so the line's pixels come back when the crosshair moves on
  say(SHORTW, "Line mode");
  p.s = false;
}

// Both the crosshair and the marker come down, crosshair first, and the crosshair goes back up:
// with the crosshair standing on the point or beside it, no pixel of the marker stays behind.
void cancelpoint(mode m, pending& p, int width) {
  restorex(row, column);
  restorety(p.x1, p.y1);
  crosshair();
  p.s = false;
  say(width, m == circlemode ? "Circle Cancelled" : "Line Cancelled");
}

i16 endcolor(mode m, pending& p, int width) {
  const i16 color = colorprompt();
  legend(m);
  if (color == -1) cancelpoint(m, p, width);
  return color;
}

}  // namespace tintora
