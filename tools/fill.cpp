// Flood fill: one vertical scan through the start column, then one horizontal scan a row, each row
// painted with drawline; no stack and no recursion.
#include "pc/session.h"
#include "tools/tools.h"

namespace tintora {

void fill(i16 x, i16 y, i16 color) {
  const i16 back = readpixel(x, y);
  i16 fore = back;
  i16 y1 = y;
  while (fore == back && y1 > YMIN) fore = readpixel(x, y1--);
  const i16 bottom = static_cast<i16>(y1 + 2);
  fore = back;
  y1 = bottom;
  while (fore == back && y1 < YMAX) fore = readpixel(x, y1++);
  const i16 max = static_cast<i16>(y1 - 2);

  i16 painted = -1;  // screen row the row before painted
  for (y1 = bottom; y1 <= max; y1++) {
    // 128 plane rows cover 93 screen rows: a row on the screen row just painted would find the fill
    // colour at once and paint x-2..x over a nearby left boundary, so it is left out.
    if (screeny(y1) == painted) continue;
    i16 x1 = x;
    i16 point = readpixel(x1, y1);
    while (point == back && x1 < XMAX) point = readpixel(x1++, y1);
    i16 x2 = x;
    point = readpixel(x2, y1);
    while (point == back && x2 > XMIN) point = readpixel(x2--, y1);
    drawline(static_cast<i16>(x1 - 2), y1, static_cast<i16>(x2 + 1), y1, color);  // paints x2+2 .. x1-2
    painted = screeny(y1);
  }
}

void keyf3(mode m, pending& p) {
  const i16 color = colorprompt();
  legend(m);
  takedown(p);
  if (color == -1) {
    putback(m, PUT_MESSAGE, "Fill cancelled");
  } else {
    fill(row, column, color);
    pc::stepped();
    putback(m, PUT_MESSAGE);
  }
}

}  // namespace tintora
