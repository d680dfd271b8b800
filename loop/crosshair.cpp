// The crosshair and the first-point marker with the colours saved under them, cursor moves with
// their bounds, and the take-down half of the command bracket.
#include "loop/loop.h"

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
  p.s = 0;
}

void restmsg(mode m, int width) { say(width, m == circlemode ? "Circle mode" : "Line mode"); }

void pointmsg(i16 x, i16 y) { say(71, "Plot first point at %d %d", x, y); }

void resting(mode m, const pending& p, int width) {
  if (p.s)
    pointmsg(p.x1, p.y1);
  else
    restmsg(m, width);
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
      if (a.axis == 'x') step(row, a.sign * t, -315, 315);
      if (a.axis == 'y') step(column, a.sign * t, -215, 220);
    }
    crosshair();
    return true;
  }
  return false;
}

}  // namespace tintora
