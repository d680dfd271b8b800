// The crosshair and the first-point marker with the colours saved under them, the command bracket's
// take-down and put-back, and what stands over the picture, for a front end to ask.
#include "screen/screen.h"

namespace tintora {

i16 row = 1;
i16 column = 1;
std::array<i16, 25> safe{};
std::array<i16, 25> safety{};
std::array<i16, 2300> line{};
bool crossup = false;
pending marked;
int boxlength = 0;
std::array<int, 2300> lineat{};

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

// The crosshair is up from its drawing to its put-back. The first Enter draws the marker with
// drawx and saves the crosshair over it straight after, so the crosshair is up again there, on it.
void drawx(i16 x, i16 y) {
  overlaydraw(position, 20, x, y);
  crossup = true;
}
void drawsafe(i16 x, i16 y) { overlaysave(safe, position, 20, x, y); }
void restorex(i16 x, i16 y) {
  overlayrestore(safe, position, 20, x, y);
  crossup = false;
}
void drawsafety(i16 x, i16 y) {
  overlaysave(safety, position, 20, x, y);
  marked = {true, x, y};
}
void restorety(i16 x, i16 y) {
  overlayrestore(safety, position, 20, x, y);
  marked.s = false;
}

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

namespace {

// The twenty positions of a crosshair or marker at plane (x, y), with the colours under them.
void crossed(i16 x, i16 y, const std::array<i16, 25>& under, cover& c) {
  for (int k = 0; k < 20; k++) {
    i16 px, py;
    position(k, x, y, px, py);
    const int at = spot(screenx(px), screeny(py));
    if (at < 0) continue;
    c.at[c.n] = at;
    c.under[c.n] = under[k];
    c.n++;
  }
}

}  // namespace

// The program draws the crosshair only at the cursor, so that is where it is.
void covered(overlay o, cover& c) {
  c.n = 0;
  if (o == crosshairs && crossup) crossed(row, column, safe, c);
  if (o == marker && marked.s) crossed(marked.x1, marked.y1, safety, c);
  if (o == box)
    for (int i = 0; i < boxlength; i++)
      if (lineat[i] >= 0) {
        c.at[c.n] = lineat[i];
        c.under[c.n] = line[i];
        c.n++;
      }
}

// The crosshair first: it may stand on the marker, and what it covers there is the marker.
void uncover(std::uint8_t* screen) {
  cover c;
  for (overlay o : {crosshairs, marker, box}) {
    covered(o, c);
    for (int k = 0; k < c.n; k++) screen[c.at[k]] = static_cast<std::uint8_t>(c.under[k]);
  }
}

void cursorat(int& px, int& py) {
  px = screenx(row);
  py = screeny(column);
}

}  // namespace tintora
