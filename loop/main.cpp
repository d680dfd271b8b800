// The program's start and end, the line-mode loop with its own bindings (the second Enter of a line,
// ESC, F2, F10), and the key table that both command loops share.
#include "files/files.h"
#include "loop/loop.h"
#include "pc/bios.h"
#include "print/print.h"
#include "title/title.h"
#include "tools/tools.h"

namespace tintora {

namespace {

void lineto(pending& p) {
  const i16 color = endcolor(linemode, p, 70);
  if (color == -1) return;
  restorex(row, column);
  restorety(p.x1, p.y1);
  drawline(p.x1, p.y1, row, column, color);
  crosshair();  // saved after the line, so the line's pixels come back when the crosshair moves on
  say(70, "Line mode");
  p.s = 0;
}

bool exitquestion() {
  blank(70);
  say(43, "Do you really want to exit? (y or n)");
  if (yesno()) return true;
  say(71, "Line mode");
  return false;
}

void tocircles(pending& p) {
  func1line();
  say(71, "You are now in circle mode, ESC or F2 exit");
  modeletter('C');
  takedown(p);
  circles();
  funcline();
  say(71, "Line Mode");
  modeletter('L');
  crosshair();
}

}  // namespace

// Both the crosshair and the marker come down, crosshair first, and the crosshair goes back up:
// with the crosshair standing on the point or beside it, no pixel of the marker stays behind.
void cancelpoint(mode m, pending& p, int width) {
  restorex(row, column);
  restorety(p.x1, p.y1);
  crosshair();
  p.s = 0;
  say(width, m == circlemode ? "Circle Cancelled" : "Line Cancelled");
}

i16 endcolor(mode m, pending& p, int width) {
  const i16 color = colorprompt();
  legend(m);
  if (color == -1) cancelpoint(m, p, width);
  return color;
}

void clearscreen(mode m, pending& p) {
  if (m == circlemode) {
    cursor(0, 0);
    pc::cprintf("\t\t\t\t\t\t\t\t      ");
  } else {
    blank(70);
  }
  say(0, "Do you really want to clear screen? (y or n) ");
  if (yesno()) {
    clscreen();
    legend(m);
    restmsg(m, 71);
    modeletter(m == circlemode ? 'C' : 'L');
    p.s = 0;  // the marker went with the screen
    crosshair();
  } else {
    resting(m, p, 71);
  }
}

bool command(mode m, int key, pending& p) {
  switch (key) {
    case K_F1: keyf1(m, p); return true;
    case K_F3: keyf3(m, p); return true;
    case K_F4: keyf4(m, p); return true;
    case K_F5: keyf5(p); return true;
    case K_F6: keyf6(m, p); return true;
    case K_F7: keyf7(m, p); return true;
    case K_F8: keyf8(m, p); return true;
    case K_F9: keyf9(m, p); return true;
    case 's':
    case 'S':
      speedprompt();
      resting(m, p, 71);
      return true;
    case 'p':
    case 'P': keyp(m, p); return true;
    default: return move(key);
  }
}

int main() {
  int g = 1;
  pending p;
  title();
  setmode(16);
  say(0, "Welcome to Tintora");
  modeletter('L');
  drawx(row, column);  // safe is all zero, the black of the fresh screen, so no save comes first
  funcline();
  while (g) {
    const int k = readkey();
    if (k == K_ENTER) {
      if (p.s)
        lineto(p);
      else
        firstpoint(p);
    } else if (k == K_ESC) {
      if (p.s)
        cancelpoint(linemode, p, 71);
      else if (exitquestion())
        g = 0;
    } else if (k == K_F2) {
      tocircles(p);
    } else if (k == K_F10) {
      clearscreen(linemode, p);
    } else {
      command(linemode, k, p);
    }
  }
  setmode(3);
  return 0;
}

}  // namespace tintora
