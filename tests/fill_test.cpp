// Flood fill (F3): one vertical scan through the crosshair's column, one horizontal scan per row,
// within the limits of the crosshair; each session is compared with the picture it must leave.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

namespace {

// Takes a crosshair standing over black off a screen.
void uncross(screen& s, int x, int y) { cross(s, x, y, 0); }

// The fill as the drawing program's own rules give it, on a picture without overlays: the rows of the
// unbroken run of the start colour through the start column, each painted once from boundary to
// boundary within columns -313 ... 313. A plane row on the screen row the row before painted is skipped.
void fill(screen& s, int x, int y, int colour) {
  auto read = [&](int px, int py) { return at(s, sx(px), sy(py)); };
  const int back = read(x, y);
  int y1 = y, fore = back;
  while (fore == back && y1 > -215) fore = read(x, y1--);
  const int bottom = y1 + 2;
  y1 = bottom;
  fore = back;
  while (fore == back && y1 < 220) fore = read(x, y1++);
  const int top = y1 - 2;
  for (y1 = bottom; y1 <= top; y1++) {
    if (y1 > bottom && sy(y1) == sy(y1 - 1)) continue;
    int x1 = x, point = read(x1, y1);
    while (point == back && x1 < 315) point = read(x1++, y1);
    int x2 = x;
    point = read(x2, y1);
    while (point == back && x2 > -315) point = read(x2--, y1);
    // A horizontal line from x1 - 2 towards x2 + 1 leaves out its end point.
    const int from = x1 - 2, to = x2 + 1;
    for (int p = std::min(from, to + 1); p <= std::max(from, to - 1); p++) put(s, sx(p), sy(y1), colour);
  }
}

}  // namespace

// An empty screen is filled to the limits of the scans and keeps a frame of black around them; the
// crosshair comes back on the filled start, red over light green. A pending point's marker is off the
// screen before the fill reads it.
TEST(Fill, EmptyScreenLeavesTheFrame) {
  struct {
    const char* keys;
    int colour;
    bool circle;
    int x, y;
  } cases[] = {{"F3 9 Enter", 9, false, 1, 1},           {"F3 10 Enter", 10, false, 1, 1},
               {"F3 15 Enter", 15, false, 1, 1},         {"F2 F3 9 Enter", 9, true, 1, 1},
               {"F2 F3 3 Enter", 3, true, 1, 1},         {"Enter Right*3 F3 9 Enter", 9, false, 31, 1},
               {"Enter s 3 Enter Right F3 9 Enter", 9, false, 4, 1}, {"Enter F3 11 Enter", 11, false, 1, 1},
               {"F2 Enter s 3 Enter Up F3 9 Enter", 9, true, 1, 4}};
  for (const auto& c : cases) {
    const session s = checked(c.keys);
    screen want = drawingscreen(padded(c.circle ? "Circle mode" : "Line mode", 71), c.circle);
    frame(want, c.colour);
    crosshair(want, c.x, c.y);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
    EXPECT_EQ(s.text[0], padded(c.circle ? "Circle mode" : "Line mode", 79) + (c.circle ? "C" : "L")) << c.keys;
    EXPECT_EQ(s.state.substr(0, s.state.find("t ")), "row " + std::to_string(c.x) + "\ncolumn " + std::to_string(c.y) + "\n")
        << c.keys;
  }
}

// A start on the limit rows leaves the start row unpainted, a start in the limit columns the start
// pixel; the rest of the empty screen comes out as from the centre.
TEST(Fill, StartsOnTheLimits) {
  struct {
    const char* keys;
    int x, y;
  } cases[] = {
      {"s 8 Enter Down*27", 1, -215},   {"s 5 Enter Down*43", 1, -214},   {"Up*21 s 8 Enter Up", 1, 219},
      {"Up*21 s 9 Enter Up", 1, 220},   {"s 4 Enter Left*79", -315, 1},   {"s 5 Enter Left*63", -314, 1},
      {"Right*31 s 3 Enter Right", 314, 1}, {"Right*31 s 4 Enter Right", 315, 1},
      {"s 4 Enter Left*79 s 3 Enter Up*73", -315, 220}, {"Right*31 s 4 Enter Right s 8 Enter Down*27", 315, -215},
  };
  for (const auto& c : cases) {
    const session s = checked(std::string(c.keys) + " F3 12 Enter");
    EXPECT_EQ(s.state.substr(0, s.state.find("t ")), "row " + std::to_string(c.x) + "\ncolumn " + std::to_string(c.y) + "\n")
        << c.keys;
    screen want = drawingscreen(padded("Line mode", 71), false);
    frame(want, 12);
    crosshair(want, c.x, c.y);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
  }
}

// Fills of outlines drawn with lines and circles, each compared with the picture before the fill as the
// fill's rules change it, and with the pixels the rules name in particular.
TEST(Fill, Outlines) {
  // A circle of radius 100 about (1, 1), the crosshair parked at its centre.
  const std::string circle = "F2 Enter Right*10 Enter 15 Enter Esc Left*10";
  // A U: a box from (-99, -49) to (101, 51) with a wall x = 1 from the top down to y = -19, the
  // crosshair parked below it at (1, -149).
  const std::string u =
      "Left*10 Down*5 Enter Right*20 Enter 15 Enter Enter Up*10 Enter 15 Enter Enter Left*20 Enter 15 Enter "
      "Enter Down*10 Enter 15 Enter Right*10 Up*3 Enter Up*7 Enter 15 Enter Down*20";
  struct point {
    int x, y, colour;
  };
  struct {
    const char* what;
    const std::string& picture;
    int parkx, parky;
    int x, y, colour;
    std::vector<point> named;
  } cases[] = {
      {"circle from off its centre line keeps its caps", circle, 1, 1, 41, 1, 9,
       {{41, 1, 9}, {1, 1, 9}, {1, 85, 9}, {1, 97, 0}, {1, -95, 0}, {-60, 1, 9}}},
      {"circle from its centre", circle, 1, 1, 1, 1, 12, {{1, 1, 12}, {1, 99, 12}, {1, -97, 12}, {1, 101, 15}}},
      {"U from the left arm leaves the right arm", u, 1, -149, -49, 21, 9,
       {{-49, 21, 9}, {-98, 50, 9}, {0, 0, 9}, {51, 21, 0}, {100, 50, 0}, {2, -18, 0}, {51, -30, 9}, {1, 21, 15}}},
      {"U from the right arm leaves the left arm", u, 1, -149, 51, 21, 9,
       {{51, 21, 9}, {-49, 21, 0}, {0, 0, 0}, {-49, -30, 9}, {100, -48, 9}}},
      {"left wall one pixel from the start column stays", u, 1, -149, -98, 21, 9,
       {{-99, 21, 15}, {-99, 0, 15}, {-99, -40, 15}, {-98, 21, 9}}},
      {"left wall two pixels from the start column stays", u, 1, -149, -97, 21, 9,
       {{-99, 21, 15}, {-99, 22, 15}, {-99, -41, 15}, {-98, 21, 9}}},
      {"wall one pixel left of the start in the right arm stays", u, 1, -149, 2, 21, 9,
       {{1, 21, 15}, {1, 40, 15}, {2, 21, 9}, {-49, 21, 0}}},
      {"fill with the start colour inside", u, 1, -149, -49, 21, 0, {{-49, 21, 0}, {51, 21, 0}}},
      {"fill with the start colour on a wall", u, 1, -149, 1, 21, 15, {{1, 21, 15}, {0, 21, 0}}},
      {"fill with the start colour inside a circle", circle, 1, 1, 41, 1, 0, {{41, 1, 0}}},
  };
  for (const auto& c : cases) {
    const session before = checked(c.picture);
    screen want = before.raw;
    ASSERT_EQ(want.size(), 640u * 350u) << c.what;
    uncross(want, c.parkx, c.parky);
    write(want, 0, 0, padded("Line mode", 71), 7);
    const screen picture = want;
    const session s = checked(c.picture + moveto(c.parkx, c.parky, c.x, c.y) + "F3 " + std::to_string(c.colour) + " Enter");
    ASSERT_EQ(s.raw.size(), want.size()) << c.what;
    // The crosshair goes back over what the fill left; the named pixels are read beneath it.
    fill(want, c.x, c.y, c.colour);
    for (const point& p : c.named)
      EXPECT_EQ(at(want, sx(p.x), sy(p.y)), p.colour) << c.what << ": the fill's rules give plane (" << p.x << ", " << p.y
                                                     << ") another colour; the test's picture is wrong";
    if (c.colour == at(picture, sx(c.x), sy(c.y))) {
      EXPECT_EQ(diff(want, picture), "") << c.what;
    }
    crosshair(want, c.x, c.y);
    EXPECT_EQ(diff(s.raw, want), "") << c.what << " (actual and expected)";
    // The same picture with the crosshair moved off the start shows what lies under it.
    const session away = checked(c.picture + moveto(c.parkx, c.parky, c.x, c.y) + "F3 " + std::to_string(c.colour) +
                                 " Enter s 100 Enter Down*4");
    for (const point& p : c.named)
      EXPECT_EQ(away.pixel(sx(p.x), sy(p.y)), p.colour) << c.what << ": plane (" << p.x << ", " << p.y << ")";
  }
}

// ESC at the colour prompt paints nothing, shows "Fill cancelled" and drops a pending point with its
// marker, also when the crosshair stands a few units from the point.
TEST(Fill, EscapeAtTheColourPrompt) {
  struct {
    const char* keys;
    int x, y;
    bool circle;
  } cases[] = {{"F3 Esc", 1, 1, false},         {"Enter Right*3 F3 Esc", 31, 1, false},
               {"Enter s 3 Enter Right F3 Esc", 4, 1, false}, {"Enter F3 Esc", 1, 1, false},
               {"F2 Enter s 3 Enter Up F3 Esc", 1, 4, true},  {"F3 12 Esc", 1, 1, false}};
  for (const auto& c : cases) {
    const session s = checked(c.keys);
    const bool circle = c.circle;
    screen want = drawingscreen(padded("Fill cancelled", 71), circle);
    crosshair(want, c.x, c.y);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
    EXPECT_EQ(s.text[0], padded("Fill cancelled", 79) + (circle ? "C" : "L")) << c.keys;
    // No point is pending: the next Enter marks a first point.
    const session next = checked(std::string(c.keys) + " Enter");
    EXPECT_EQ(next.text[0].substr(0, 26), padded("Plot first point at " + std::to_string(c.x) + " " + std::to_string(c.y), 26))
        << c.keys;
  }
}

// A fill drops a pending point too: the marker goes and the next Enter marks a new first point.
TEST(Fill, DropsAPendingPoint) {
  const session s = checked("Enter s 3 Enter Right F3 0 Enter");
  screen want = drawingscreen(padded("Line mode", 71), false);
  crosshair(want, 4, 1);
  EXPECT_EQ(diff(s.raw, want), "") << "(actual and expected)";
  const session next = checked("Enter s 3 Enter Right F3 0 Enter Enter");
  EXPECT_EQ(next.text[0].substr(0, 22), "Plot first point at 4 ");
}

// An answer of 16 is asked for again; the next answer fills.
TEST(Fill, RefusedColourIsAskedAgain) {
  const session asked = checked("F3 16 Enter");
  EXPECT_EQ(asked.text[0].substr(0, 33), "Invalid color enter again or ESC ");
  const session s = checked("F3 16 Enter 9 Enter");
  screen want = drawingscreen(padded("Line mode", 71), false);
  frame(want, 9);
  crosshair(want, 1, 1);
  EXPECT_EQ(diff(s.raw, want), "") << "(actual and expected)";
}
