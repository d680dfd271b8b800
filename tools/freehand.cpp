// Freehand drawing: a dot cursor of four diagonal neighbours moved one plane unit a key, painting the
// pixel it leaves; diagonal moves paint the corner between, so strokes have no diagonal gaps.
#include "pc/session.h"
#include "tools/tools.h"

namespace tintora {

namespace {

void dotposition(int k, i16 x, i16 y, i16& px, i16& py) {
  px = static_cast<i16>(k == 0 || k == 3 ? x - 1 : x + 1);
  py = static_cast<i16>(k < 2 ? y - 1 : y + 1);
}

}  // namespace

void savedot(i16 x, i16 y) { overlaysave(safety, dotposition, 4, x, y); }
void restoredot(i16 x, i16 y) { overlayrestore(safety, dotposition, 4, x, y); }
void dotcursor(i16 x, i16 y) { overlaydraw(dotposition, 4, x, y); }

void drawf(i16 color) {
  helpline("Use arrows to move, End, PG UP, PG DN, HOME, move diagonally, ESC exits", 12);
  say(0, "Draw mode\t\t\t\t\t\t\t      ");
  savedot(row, column);
  dotcursor(row, column);
  for (;;) {
    const int k = readkey();
    if (k == K_ESC) break;
    if (k != K_UP && k != K_DOWN && k != K_LEFT && k != K_RIGHT && k != K_PGUP && k != K_END &&
        k != K_HOME && k != K_PGDN)
      continue;
    restoredot(row, column);
    plots(row, column, color);
    switch (k) {
      case K_UP: step(column, 1, YMIN, YMAX); break;
      case K_DOWN: step(column, -1, YMIN, YMAX); break;
      case K_LEFT: step(row, -1, XMIN, XMAX); break;
      case K_RIGHT: step(row, 1, XMIN, XMAX); break;
      case K_PGUP:
        step(column, 1, YMIN, YMAX);
        plots(row, column, color);
        step(row, 1, XMIN, XMAX);
        break;
      case K_END:
        step(row, -1, XMIN, XMAX);
        plots(row, column, color);
        step(column, -1, YMIN, YMAX);
        break;
      case K_HOME:
        step(row, -1, XMIN, XMAX);
        plots(row, column, color);
        step(column, 1, YMIN, YMAX - 5);  // Home stops five units lower than the other upward moves
        break;
      default:
        step(column, -1, YMIN, YMAX);
        plots(row, column, color);
        step(row, 1, XMIN, XMAX);
        break;
    }
    savedot(row, column);
    dotcursor(row, column);
  }
  restoredot(row, column);
}

void keyf1(mode m, pending& p) {
  const i16 color = colorprompt();
  if (color == -1) {
    // No bracket: the crosshair stays, and so does a pending point with its marker.
    legend(m);
    restmsg(m, BLANKW);
    return;
  }
  takedown(p);
  modeletter('D');
  drawf(color);
  pc::stepped();
  putback(m, PUT_LEGEND | PUT_MESSAGE | PUT_LETTER, nullptr, m == circlemode ? BLANKW : LONGW);
}

}  // namespace tintora
