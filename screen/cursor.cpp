// The crosshair and the first-point marker with the colours saved under them, and the command
// bracket's take-down and put-back.
#include "screen/screen.h"

namespace tintora {

i16 row = 1;
i16 column = 1;
std::array<i16, 25> safe{};
std::array<i16, 25> safety{};

namespace {

// Position k of the crosshair centred on (x, y): the arms are five points left and below, four right and above.
void position(int k, i16 x, i16 y, i16& px, i16& py) {
  px = k < 10 ? static_cast<i16>(x - 5 + k) : x;
  py = k < 10 ? y : static_cast<i16>(y - 5 + (k - 10));
}

}  // namespace

void step(i16& v, int d, int low, int high) {
  const i16 old = v;
  v = static_cast<i16>(v + d);
  if (v < low || v > high) v = old;
}

i16 xcolor(i16 under) { return (under == 2 || under == 3 || under == 10 || under == 11) ? 4 : 2; }

void overlaysave(std::array<i16, 25>& buffer, positions at, int n, i16 x, i16 y) {
  for (int k = 0; k < n; k++) {
    i16 px, py;
    at(k, x, y, px, py);
    buffer[k] = readpixel(px, py);
  }
}

void overlayrestore(const std::array<i16, 25>& buffer, positions at, int n, i16 x, i16 y) {
  for (int k = 0; k < n; k++) {
    i16 px, py;
    at(k, x, y, px, py);
    plots(px, py, buffer[k]);
  }
}

// The colour is read at the centre before anything is drawn.
void overlaydraw(positions at, int n, i16 x, i16 y) {
  const i16 color = xcolor(readpixel(x, y));
  for (int k = 0; k < n; k++) {
    i16 px, py;
    at(k, x, y, px, py);
    plots(px, py, color);
  }
}

void drawx(i16 x, i16 y) { overlaydraw(position, 20, x, y); }
void drawsafe(i16 x, i16 y) { overlaysave(safe, position, 20, x, y); }
void restorex(i16 x, i16 y) { overlayrestore(safe, position, 20, x, y); }
void drawsafety(i16 x, i16 y) { overlaysave(safety, position, 20, x, y); }
void restorety(i16 x, i16 y) { overlayrestore(safety, position, 20, x, y); }

void crosshair() {
  drawsafe(row, column);
  drawx(row, column);
}

// Overlays come off in the reverse order they went on: the crosshair, which may cover part of the
// marker, first, so that no marker pixel it saved is painted back after the marker is gone.
void takedown(pending& p) {
  restorex(row, column);
  if (p.s) restorety(p.x1, p.y1);
  p.s = false;
}

void putback(mode m, int steps, const char* text, int width) {
  if (steps & PUT_LEGEND) legend(m);
  if (steps & PUT_MESSAGE) {
    if (text)
      message(width, text);
    else
      restmsg(m, width);
  }
  if (steps & PUT_LETTER) modeletter(m == circlemode ? 'C' : 'L');
  crosshair();
  if (steps & PUT_LETTERLAST) modeletter(m == circlemode ? 'C' : 'L');
}

void restmsg(mode m, int width) { say(width, m == circlemode ? "Circle mode" : "Line mode"); }

void pointmsg(i16 x, i16 y) { say(BLANKW, "Plot first point at %d %d", x, y); }

void resting(mode m, const pending& p, int width) {
  if (p.s)
    pointmsg(p.x1, p.y1);
  else
    restmsg(m, width);
}

}  // namespace tintora
