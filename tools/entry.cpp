// Text entry: an entry mark under one text cell, moved cell by cell, and characters written into the
// cell above it through the BIOS, opaque or XORed onto the picture.
#include <cstring>
#include "pc/bios.h"
#include "pc/session.h"
#include "tools/tools.h"

namespace tintora {

namespace {

// The mark of cell (ro, col) is the pixel row just below the cell, under its full width.
void removemark(int ro, int col) { restorexe(static_cast<i16>(8 * ro), static_cast<i16>(14 * (col + 1))); }

void showmark(int ro, int col) {
  drawsafee(static_cast<i16>(8 * ro), static_cast<i16>(14 * (col + 1)));
  drawxe(static_cast<i16>(8 * ro), static_cast<i16>(14 * (col + 1)));
}

}  // namespace

void drawsafee(i16 x, i16 y) {
  for (int i = 0; i < 8; i++) safe[i] = quickread(static_cast<i16>(x + i), y);
}

void drawxe(i16 x, i16 y) {
  const i16 color = xcolor(quickread(x, y));
  for (int i = 0; i < 8; i++) quickplot(static_cast<i16>(x + i), y, color);
}

void restorexe(i16 x, i16 y) {
  for (int i = 0; i < 8; i++) quickplot(static_cast<i16>(x + i), y, safe[i]);
}

void entry() {
  std::array<char, 81> infoen{};
  std::strcpy(infoen.data(), "Use the arrow keys to position the cursor, type any text characters, and Enter  ");
  int ro = screenx(row) / 8;
  int col = screeny(column) / 14;
  showmark(ro, col);
  const i16 color = colorprompt();  // the colour bar stays until the entry hint covers it
  if (color == -1) {
    removemark(ro, col);
    return;
  }
  blank(SHORTW);
  say(54, "Would you like to leave the background colors? (y, n) ");
  const bool keep = yesno();
  say(SHORTW, "Entry mode");
  helpline(infoen.data(), 14);
  for (;;) {
    const int k = readkey();
    if (k >= EXT) {
      const int oldro = ro, oldcol = col;
      switch (k) {
        case K_UP: col = col > 1 ? col - 1 : 1; break;
        case K_DOWN: col = col < 23 ? col + 1 : 23; break;
        case K_LEFT: ro = ro > 0 ? ro - 1 : 0; break;
        case K_RIGHT: ro = ro < 79 ? ro + 1 : 79; break;
        case K_HOME: ro = 0; break;
        case K_END: ro = 79; break;
        case K_PGUP: col = 1; break;
        case K_PGDN: col = 23; break;
        default: continue;
      }
      removemark(oldro, oldcol);
      showmark(ro, col);
    } else if (k >= 32 && k <= 125) {
      cursor(static_cast<i16>(ro), static_cast<i16>(col));
      removemark(ro, col);
      writechar(k, keep ? static_cast<i16>(color + 128) : color);
      if (ro < 79) ro++;  // in column 79 the next character replaces this one
      showmark(ro, col);
    } else if (k == K_BACKSPACE) {
      removemark(ro, col);
      if (ro > 0) ro--;
      cursor(static_cast<i16>(ro), static_cast<i16>(col));
      if (keep)
        writechar(219, quickread(static_cast<i16>(8 * ro), static_cast<i16>(14 * (col + 1))));
      else
        pc::cprintf(" ");
      showmark(ro, col);
    } else if (k == K_ENTER) {
      removemark(ro, col);
      ro = 0;
      if (col < 23) col++;
      cursor(0, static_cast<i16>(col));
      showmark(ro, col);
    } else if (k == K_TAB) {
      removemark(ro, col);
      if (ro < 75) ro += 5;
      cursor(static_cast<i16>(ro), static_cast<i16>(col));
      showmark(ro, col);
    } else if (k == K_ESC) {
      removemark(ro, col);
      pc::stepped();
      return;
    }
  }
}

void keyf4(mode m, pending& p) {
  modeletter('E');
  takedown(p);
  entry();
  putback(m, PUT_LEGEND | PUT_MESSAGE | PUT_LETTER, m == circlemode ? "Circle mode" : "Line Mode");
}

}  // namespace tintora
