// Freehand drawing (F1): the dot cursor moves one plane unit a key and paints the pixel it leaves;
// ESC brings the crosshair back where the dot stopped.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

namespace {

struct point {
  int x, y;
};

void paint(screen& s, const std::vector<point>& points, int colour) {
  for (const point& p : points) plot(s, p.x, p.y, colour);
}

std::string position(int x, int y) { return "row " + std::to_string(x) + "\ncolumn " + std::to_string(y) + "\n"; }
std::string position(const session& s) { return s.state.substr(0, s.state.find("t ")); }

// Keys that take the crosshair 100 or 200 units away vertically from (x, y), and where it ends.
std::string park(int x, int y, point& to) {
  if (y > 0) {
    to = {x, y - 200 >= -215 ? y - 200 : y - 100};
    return " s 100 Enter Down Down";
  }
  to = {x, y + 200 <= 220 ? y + 200 : y + 100};
  return " s 100 Enter Up Up";
}

const char help[] = "Use arrows to move, End, PG UP, PG DN, HOME, move diagonally, ESC exits         ";

}  // namespace

// A stroke through all eight keys on black and over filled pictures, with colour 0 erasing: the picture
// holds the stroke's pixels and nothing of the dot cursor, both with the crosshair back on the last
// dot position and with the crosshair moved away.
TEST(Freehand, StrokeLeavesOnlyItsPixels) {
  const std::string stroke = "Right Right Up PgUp Home End PgDn Left Down Down Right Esc";
  const std::vector<point> painted = {{1, 2}, {2, 2}, {3, 2}, {3, 3}, {3, 4}, {4, 4},
                                      {3, 5}, {2, 5}, {2, 4}, {2, 3}, {2, 1}};
  struct {
    const char* before;
    int background, colour;
  } cases[] = {{"", 0, 12}, {"F3 10 Enter", 10, 0}, {"F3 9 Enter", 9, 3}, {"F3 2 Enter", 2, 14}};
  for (const auto& c : cases) {
    const std::string keys = std::string("s 1 Enter Up ") + c.before + " F1 " + std::to_string(c.colour) + " Enter " + stroke;
    const session s = checked(keys);
    screen want = drawingscreen(padded("Line mode", 73), false);
    frame(want, c.background);
    paint(want, painted, c.colour);
    crosshair(want, 3, 1);
    EXPECT_EQ(diff(s.raw, want), "") << keys << " (actual and expected)";
    EXPECT_EQ(position(s), position(3, 1)) << keys;
    EXPECT_EQ(s.text[0], padded("Line mode", 79) + "L") << keys;
    EXPECT_EQ(s.text[24], linelegend) << keys;

    point to{};
    const session away = checked(keys + park(3, 1, to));
    want = drawingscreen(padded("Line mode", 73), false);
    frame(want, c.background);
    paint(want, painted, c.colour);
    crosshair(want, to.x, to.y);
    EXPECT_EQ(diff(away.raw, want), "") << keys << ", crosshair moved away (actual and expected)";
  }
}

// While drawing: the dot cursor's four diagonal neighbours in green, or red over green and cyan
// colours; the position itself uncovered; "Draw mode", the letter D and the help line in light red.
TEST(Freehand, DotCursorWhileDrawing) {
  struct {
    const char* before;
    int background, dot;
  } cases[] = {{"", 0, 2},           {"F3 10 Enter", 10, 4}, {"F3 3 Enter", 3, 4}, {"F3 2 Enter", 2, 4},
               {"F3 11 Enter", 11, 4}, {"F3 9 Enter", 9, 2},  {"F3 4 Enter", 4, 2}};
  for (const auto& c : cases) {
    const std::string dir = freshdir();
    const std::string keys = std::string("s 1 Enter Up ") + c.before + " F1 12 Enter Right snap:" + dir + "/mid Esc";
    const session s = checked(keys, dir);
    const std::string raw = readfile(dir + "/mid.raw");
    ASSERT_EQ(raw.size(), 640u * 350u) << keys;
    const screen mid(raw.begin(), raw.end());
    screen want(640 * 350, 0);
    write(want, 0, 0, "Draw mode", 7);
    write(want, 79, 0, "D", 7);
    write(want, 0, 24, help, 12);
    frame(want, c.background);
    paint(want, {{1, 2}}, 12);
    paint(want, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, c.dot);
    EXPECT_EQ(diff(mid, want), "") << keys << " (actual and expected)";
    EXPECT_EQ(at(mid, sx(2), sy(2)), c.background) << keys << ": the dot cursor covers its own position";
    const std::string text = readfile(dir + "/mid.txt");
    EXPECT_EQ(text.substr(0, 80), padded("Draw mode", 79) + "D") << keys;
    EXPECT_EQ(text.substr(24 * 81, 80), help) << keys;
  }
}

// Single moves: the diagonal keys paint the corner pixel too, the limits hold the dot on their axis,
// and Home stops climbing at 215.
TEST(Freehand, MovesAndLimits) {
  struct {
    const char* to;  // keys that bring the crosshair to the start
    point start;
    const char* keys;
    std::vector<point> painted;
    point end;
  } cases[] = {
      {"s 1 Enter Up", {1, 2}, "PgUp", {{1, 2}, {1, 3}}, {2, 3}},
      {"s 1 Enter Up", {1, 2}, "End", {{1, 2}, {0, 2}}, {0, 1}},
      {"s 1 Enter Up", {1, 2}, "Home", {{1, 2}, {0, 2}}, {0, 3}},
      {"s 1 Enter Up", {1, 2}, "PgDn", {{1, 2}, {1, 1}}, {2, 1}},
      {"s 9 Enter Right Up", {10, 10}, "PgUp", {{10, 10}, {10, 11}}, {11, 11}},
      {"s 1 Enter Left Down", {0, 0}, "Up Up", {{0, 0}, {0, 1}}, {0, 2}},
      {"Up*21 s 9 Enter Up", {1, 220}, "Up", {{1, 220}}, {1, 220}},
      {"Up*21 s 9 Enter Up", {1, 220}, "PgUp", {{1, 220}}, {2, 220}},
      {"Up*21 s 9 Enter Up", {1, 220}, "Home", {{1, 220}, {0, 220}}, {0, 220}},
      {"Up*21 s 4 Enter Up", {1, 215}, "Home", {{1, 215}, {0, 215}}, {0, 215}},
      {"Up*21 s 3 Enter Up", {1, 214}, "Home", {{1, 214}, {0, 214}}, {0, 215}},
      {"Up*21 s 3 Enter Up", {1, 214}, "Home Home", {{1, 214}, {0, 214}, {0, 215}, {-1, 215}}, {-1, 215}},
      {"Up*21 s 4 Enter Up", {1, 215}, "Up", {{1, 215}}, {1, 216}},
      {"s 8 Enter Down*27", {1, -215}, "Down", {{1, -215}}, {1, -215}},
      {"s 8 Enter Down*27", {1, -215}, "End", {{1, -215}, {0, -215}}, {0, -215}},
      {"s 8 Enter Down*27", {1, -215}, "PgDn", {{1, -215}}, {2, -215}},
      {"s 4 Enter Left*79", {-315, 1}, "Left", {{-315, 1}}, {-315, 1}},
      {"s 4 Enter Left*79", {-315, 1}, "Home", {{-315, 1}}, {-315, 2}},
      {"Right*31 s 4 Enter Right", {315, 1}, "Right", {{315, 1}}, {315, 1}},
      {"Right*31 s 4 Enter Right", {315, 1}, "PgDn", {{315, 1}, {315, 0}}, {315, 0}},
      {"Right*31 s 4 Enter Right", {315, 1}, "PgUp", {{315, 1}, {315, 2}}, {315, 2}},
  };
  for (const auto& c : cases) {
    const std::string keys = std::string(c.to) + " F1 9 Enter " + c.keys + " Esc";
    const session s = checked(keys);
    EXPECT_EQ(position(s), position(c.end.x, c.end.y)) << keys;
    point to{};
    const session away = checked(keys + park(c.end.x, c.end.y, to));
    screen want = drawingscreen(padded("Line mode", 71), false);
    paint(want, c.painted, 9);
    crosshair(want, to.x, to.y);
    EXPECT_EQ(diff(away.raw, want), "") << keys << ", crosshair moved away (actual and expected)";
  }
}

// ESC at the colour prompt changes nothing but the legend and the message: a pending point keeps its
// marker, and the next Enter draws the line from it.
TEST(Freehand, EscapeAtTheColourPromptKeepsThePendingPoint) {
  struct {
    const char* keys;
    bool circle, marker;
  } cases[] = {{"Enter Right*3 F1 Esc", false, true}, {"F1 Esc", false, false}, {"F2 Enter Right*3 F1 Esc", true, true},
               {"Enter Right*3 F1 12 Esc", false, true}};
  for (const auto& c : cases) {
    const session s = checked(c.keys);
    screen want = drawingscreen(padded(c.circle ? "Circle mode" : "Line mode", 71), c.circle);
    if (c.marker) crosshair(want, 1, 1);
    crosshair(want, c.marker ? 31 : 1, 1);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
  }
  const session line = checked("Enter Right*3 F1 Esc Enter 12 Enter");
  screen want = drawingscreen(padded("Line mode", 70), false);
  std::vector<point> points;
  for (int x = 1; x <= 30; x++) points.push_back({x, 1});
  paint(want, points, 12);
  crosshair(want, 31, 1);
  EXPECT_EQ(diff(line.raw, want), "") << "the line after F1 and ESC (actual and expected)";
}

// Drawing drops a pending point and its marker, also with the crosshair three units from it; the next
// Enter marks a new first point.
TEST(Freehand, DropsAPendingPoint) {
  struct {
    const char* keys;
    std::vector<point> painted;
    point end;
  } cases[] = {{"Enter Right*3 F1 12 Enter Right Esc", {{31, 1}}, {32, 1}},
               {"Enter s 3 Enter Right F1 12 Enter Esc", {}, {4, 1}},
               {"Enter F1 12 Enter Up Esc", {{1, 1}}, {1, 2}}};
  for (const auto& c : cases) {
    const session s = checked(c.keys);
    screen want = drawingscreen(padded("Line mode", 73), false);
    paint(want, c.painted, 12);
    crosshair(want, c.end.x, c.end.y);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
    const session next = checked(std::string(c.keys) + " Enter");
    const std::string plot = "Plot first point at " + std::to_string(c.end.x) + " " + std::to_string(c.end.y) + " ";
    EXPECT_EQ(next.text[0].substr(0, plot.size()), plot) << c.keys;
  }
}

// In circle mode the circle legend, "Circle mode" and the letter C come back after drawing.
TEST(Freehand, CircleModeComesBack) {
  const session s = checked("F2 F1 9 Enter Right Esc");
  screen want = drawingscreen(padded("Circle mode", 71), true);
  paint(want, {{1, 1}}, 9);
  crosshair(want, 2, 1);
  EXPECT_EQ(diff(s.raw, want), "") << "(actual and expected)";
  EXPECT_EQ(s.text[0], padded("Circle mode", 79) + "C");
  EXPECT_EQ(s.text[24], circlelegend);
  // Still in circle mode: ESC leaves it.
  const session back = checked("F2 F1 9 Enter Right Esc Esc");
  EXPECT_EQ(back.text[0], padded("Line Mode", 79) + "L");
}

// Plain keys other than ESC and extended keys other than the eight moves are read and ignored.
TEST(Freehand, OtherKeysDoNothing) {
  const session plain = checked("F1 9 Enter Right Esc");
  const session others = checked("F1 9 Enter a Enter s Space code:126 Backspace Tab F3 Ins Del F10 F2 F1 Right y Esc");
  EXPECT_EQ(diff(others.raw, plain.raw), "") << "(with other keys and without)";
  EXPECT_EQ(others.state, plain.state);
  EXPECT_EQ(others.text, plain.text);
}
