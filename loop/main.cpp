// The program's start and end, the line-mode loop with its own bindings (the second Enter of a line,
// ESC, F2, F10), the crosshair moves, and the key table that both command loops share.
#include "files/files.h"
#include "loop/loop.h"
#include "pc/bios.h"
#include "pc/session.h"
#include "print/print.h"
#include "title/title.h"
#include "tools/tools.h"

namespace tintora {

namespace {

bool exitquestion() {
  blank(SHORTW);
  say(43, "Do you really want to exit? (y or n)");
  if (yesno()) return true;
  say(BLANKW, "Line mode");
  return false;
}

void tocircles(pending& p) {
  func1line();
  say(BLANKW, "You are now in circle mode, ESC or F2 exit");
  modeletter('C');
  takedown(p);
  circles();
  putback(linemode, PUT_LEGEND | PUT_MESSAGE | PUT_LETTER, "Line Mode");
}

}  // namespace

void clearscreen(mode m, pending& p) {
  if (m == circlemode) {
    cursor(0, 0);
    pc::cprintf("\t\t\t\t\t\t\t\t      ");
  } else {
    blank(SHORTW);
  }
  say(0, "Do you really want to clear screen? (y or n) ");
  if (yesno()) {
    clscreen();
    pc::stepped();
    p.s = false;  // the marker went with the screen
    putback(m, PUT_LEGEND | PUT_MESSAGE | PUT_LETTER);
  } else {
    resting(m, p, BLANKW);
  }
}

bool move(int key) {
  // Each move changes one or two axes in this order: 'x' is row, 'y' is column, by +t or -t.
  struct axisstep {
    char axis;
    int sign;
  };
  struct movekey {
    int key;
    axisstep first, second;
  };
  static constexpr std::array<movekey, 8> moves = {{{K_UP, {'y', 1}, {0, 0}},
                                                    {K_DOWN, {'y', -1}, {0, 0}},
                                                    {K_LEFT, {'x', -1}, {0, 0}},
                                                    {K_RIGHT, {'x', 1}, {0, 0}},
                                                    {K_PGUP, {'y', 1}, {'x', 1}},
                                                    {K_END, {'x', -1}, {'y', -1}},
                                                    {K_HOME, {'x', -1}, {'y', 1}},
                                                    {K_PGDN, {'y', -1}, {'x', 1}}}};
  for (const movekey& m : moves) {
    if (m.key != key) continue;
    restorex(row, column);
    for (const axisstep& a : {m.first, m.second}) {
      if (a.axis == 'x') step(row, a.sign * t, XMIN, XMAX);
      if (a.axis == 'y') step(column, a.sign * t, YMIN, YMAX);
    }
    crosshair();
    return true;
  }
  return false;
}

bool command(mode m, int key, pending& p) {
  switch (key) {
    case K_F1: keyf1(m, p); return true;
    case K_F3: keyf3(m, p); return true;
    case K_F4: keyf4(m, p); return true;
    case K_F5: keyf5(m, p); return true;
    case K_F6: keyf6(m, p); return true;
    case K_F7: keyf7(m, p); return true;
    case K_F8: keyf8(m, p); return true;
    case K_F9: keyf9(m, p); return true;
    case 's':
    case 'S':
      speedprompt();
      resting(m, p, BLANKW);
      return true;
    case 'p':
    case 'P': keyp(m, p); return true;
    default: return move(key);
  }
}

int main() {
  bool running = true;
  pending p;
  title();
  setmode(16);
  say(0, "Welcome to Tintora");
  modeletter('L');
  drawx(row, column);  // safe is all zero, the black of the fresh screen, so no save comes first
  funcline();
  while (running) {
    pc::rest(true, p.s);
    const int k = readkey();
    if (k == K_ENTER) {
      if (p.s)
        lineto(p);
      else
        firstpoint(p);
    } else if (k == K_ESC) {
      if (p.s)
        cancelpoint(linemode, p, BLANKW);
      else if (exitquestion())
        running = false;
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
