// Cut and paste: the block mode with its box outline, positioned and sized with the cursor keys,
// and the F7 and F8 keys.
#include "files/files.h"

namespace tintora {

namespace {

// Pixel i of the outline path of the box centred on (x1, y1) with half-size j: bottom row rightward,
// right column upward, top row leftward, left column downward.
void boxpixel(int i, i16 x1, i16 y1, i16 j, int& px, int& py) {
  const int v = blockoffset(j), h = blockheight(j), w = blockwidth(j);
  if (i < w) {
    px = x1 - j + i;
    py = y1 + v;
  } else if ((i -= w) < h) {
    px = x1 + j;
    py = y1 + v - i;
  } else if ((i -= h) < w) {
    px = x1 + j - i;
    py = y1 + v - h;
  } else {
    i -= w;
    px = x1 - j;
    py = y1 + v - h + i;
  }
}

int pathlength(i16 j) {
  const int n = 2 * blockwidth(j) + 2 * blockheight(j);
  return n < static_cast<int>(line.size()) ? n : static_cast<int>(line.size());
}

void putbox(i16 ro, i16 col, i16 j) {
  savebox(ro, col, j);
  drawbox(ro, col, j);
}

void grow(i16 ro, i16 col, i16& j) {
  const i16 n = static_cast<i16>(j + t);
  if (ro + n <= 631 && ro - n >= 7 && col + n <= 340 && col - n >= 27) j = n;
}

// The moves bound the centre on one side each, whatever the half-size; in the sizing stage of a cut
// the arrows grow and shrink the box instead.
constexpr int lo = -32768, hi = 32767;

void movebox(int k, bool sizing, i16& ro, i16& col, i16& j) {
  switch (k) {
    case K_UP:
      if (sizing) grow(ro, col, j);
      else step(col, -t, 27, hi);
      break;
    case K_RIGHT:
      if (sizing) grow(ro, col, j);
      else step(ro, t, lo, 631);
      break;
    case K_DOWN:
      if (sizing) step(j, -t, 5, hi);
      else step(col, t, lo, 340);
      break;
    case K_LEFT:
      if (sizing) step(j, -t, 5, hi);
      else step(ro, -t, 7, hi);
      break;
    case K_HOME:
      step(col, -t, 27, hi);
      step(ro, -t, 7, hi);
      break;
    case K_PGUP:
      step(col, -t, 27, hi);
      step(ro, t, lo, 631);
      break;
    case K_END:
      step(ro, -t, 7, hi);
      step(col, t, lo, 340);
      break;
    default:
      step(ro, t, lo, 631);
      step(col, t, lo, 340);
      break;
  }
}

}  // namespace

// Drawing, saving and restoring leave out the same pixels, those past the screen's edge.
void drawbox(i16 x1, i16 y1, i16 j) {
  const i16 corner = quickread(static_cast<i16>(x1 - j), static_cast<i16>(y1 + blockoffset(j)));
  const i16 color = (corner == 6 || corner == 7 || corner == 14 || corner == 15) ? 9 : 14;
  for (int i = 0, n = pathlength(j); i < n; i++) {
    int px, py;
    boxpixel(i, x1, y1, j, px, py);
    if (onscreen(px, py)) blockplot(static_cast<i16>(px), static_cast<i16>(py), color);
  }
}

// The save also keeps where each colour came from, for a front end to ask (screen/screen.h).
void savebox(i16 x1, i16 y1, i16 j) {
  boxlength = pathlength(j);
  for (int i = 0; i < boxlength; i++) {
    int px, py;
    boxpixel(i, x1, y1, j, px, py);
    const bool on = onscreen(px, py);
    lineat[i] = on ? spot(static_cast<i16>(px), static_cast<i16>(py)) : -1;
    if (on) line[i] = blockread(static_cast<i16>(px), static_cast<i16>(py));
  }
}

void restorebox(i16 x1, i16 y1, i16 j) {
  for (int i = 0, n = pathlength(j); i < n; i++) {
    int px, py;
    boxpixel(i, x1, y1, j, px, py);
    if (onscreen(px, py)) blockplot(static_cast<i16>(px), static_cast<i16>(py), line[i]);
  }
  boxlength = 0;
}

// A paste has only the positioning stage; a cut sizes the box after its first Enter.
void block(blockmode a) {
  i16 j = MINHALF;
  bool sizing = false;  // a cut's second stage, after its first Enter
  bool running = true;
  if (a == cut)
    helpline("Move cursor to proper place, size block with arrows, Enter, type filename, Enter", 10);
  else
    helpline("Move the cursor to the proper place, press Enter, type filename, and Enter again", 9);
  i16 ro = screenx(row);
  i16 col = screeny(column);
  modeletter('B');
  putbox(ro, col, j);
  while (running) {
    const int k = readkey();
    switch (k) {
      case K_UP:
      case K_RIGHT:
      case K_DOWN:
      case K_LEFT:
      case K_HOME:
      case K_PGUP:
      case K_END:
      case K_PGDN:
        restorebox(ro, col, j);
        movebox(k, sizing, ro, col, j);
        putbox(ro, col, j);
        break;
      case K_ENTER:
        restorebox(ro, col, j);
        if (a == paste) {
          brestore(ro, col);
          running = false;
        } else if (sizing) {
          bsave(ro, col, j);
          running = false;
        } else {
          say(HINTW, "Use the arrow keys to size the block and \"Enter\"");
          j = MINHALF;
          putbox(ro, col, j);
          sizing = true;
        }
        break;
      case 's':  // the capital S does nothing here
        speedprompt();
        if (a == paste)
          say(BLANKW, "Paste mode");
        else if (sizing)
          say(HINTW, "Use the arrow keys to size the block and \"Enter\"");
        else
          say(SHORTW, "Cut mode");
        break;
      case K_ESC:
        restorebox(ro, col, j);
        say(BLANKW, "Cancelled");
        running = false;
        break;
      default: break;
    }
  }
}

namespace {

// F7 and F8: the block mode inside the bracket, the message line left as the block mode left it.
void blockkey(mode m, pending& p, blockmode a, const char* text, int width) {
  takedown(p);
  tintora::message(width, text);
  block(a);
  putback(m, PUT_LEGEND | PUT_LETTERLAST);
}

}  // namespace

void keyf7(mode m, pending& p) {
  if (m == circlemode)
    blockkey(m, p, cut, "Cut function", BLANKW);
  else
    blockkey(m, p, cut, "Cut function                \t\t\t\t\t       ", 0);
}

void keyf8(mode m, pending& p) {
  if (m == circlemode)
    blockkey(m, p, paste, "Paste function              \t\t\t\t\t       ", 0);
  else
    blockkey(m, p, paste, "Paste function      \t\t\t\t\t\t       ", 0);
}

}  // namespace tintora
