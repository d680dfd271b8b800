// Circle mode: the circle walk, the circle tool with its radius and size limits, the switch between
// the modes and what carries over, ESC and F2, and F10.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "loop/loop.h"
#include "tests/expect.h"
#include "tests/harness.h"

namespace {

using namespace harness;
using point = std::pair<int, int>;

// ---------------------------------------------------------------- the circle walk

std::vector<plotted> plots;  // the pixels the last oval set, in order

// Draws a circle through the program's circle walk, its pixels into plots.
void oval(int x, int y, int b, int colour) {
  // Each call replaces the shared plots, so a caller has to use or copy them before the next oval
  // or drawcircle.
  graphics();
  plots = plotsof([&] {
    tintora::drawoval(static_cast<tintora::i16>(x), static_cast<tintora::i16>(y), static_cast<tintora::i16>(b),
                      static_cast<tintora::i16>(colour));
  });
}

// The table holds one quadrant only, from the top point down to the horizontal axis. Each entry
// stands for four plots, even where mirror images coincide: radius 0 expects the same pixel four
// times, and radius 5, with 8 entries, expects 32 plots.
TEST(Drawoval, FirstQuadrantTableInPlottingOrder) {
  const struct {
    int b;
    std::vector<point> points;  // (col, row)
  } cases[] = {
      {0, {{0, 0}}},
      {1, {{0, 1}, {1, 0}}},
      {2, {{0, 2}, {1, 2}, {2, 1}, {2, 0}}},
      {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 3}, {5, 2}, {5, 1}, {5, 0}}},
      {10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 7}, {8, 6}, {9, 5}, {9, 4}, {9, 3},
            {9, 2}, {9, 1}, {9, 0}}},
  };
  // A centre away from the origin, with different sizes and signs for x and y, makes a swapped
  // axis or a lost sign show up as a wrong pixel.
  const int cx = 20, cy = -30;
  for (const auto& c : cases) {
    // While the point is above the diagonal the walk is in its first region, which plots the mirror
    // images in the order ++, +-, -+, --; the second region plots ++, +-, --, -+.
    std::vector<point> want;
    for (auto [col, row] : c.points) {
      // A point on the diagonal counts as second region. Around (20, -30), radius 5 has (3, 4) in
      // the first region, giving (23, -26), (23, -34), (17, -26), (17, -34), and (4, 3) in the
      // second, giving (24, -27), (24, -33), (16, -33), (16, -27).
      const bool first = row > col;
      want.push_back({cx + col, cy + row});
      want.push_back({cx + col, cy - row});
      want.push_back(first ? point{cx - col, cy + row} : point{cx - col, cy - row});
      want.push_back(first ? point{cx - col, cy - row} : point{cx - col, cy + row});
    }
    oval(cx, cy, c.b, 11);
    // This has to be an ASSERT: the loop below indexes plots by the expected count and would read
    // past the end of a shorter list.
    ASSERT_EQ(plots.size(), want.size()) << "radius " << c.b;
    for (std::size_t i = 0; i < want.size(); i++) {
      EXPECT_EQ(plots[i].x, sx(want[i].first)) << "radius " << c.b << ", plot " << i;
      EXPECT_EQ(plots[i].y, sy(want[i].second)) << "radius " << c.b << ", plot " << i;
      EXPECT_EQ(plots[i].colour, 11) << "radius " << c.b << ", plot " << i;
    }
  }
}

// The walk is checked here by its properties, not by a table: extent, connectedness and closure,
// for radii 0 to 204. 204 is the largest radius the circle tool accepts, which
// RadiusLimitsAndDrawing pins down.
TEST(Drawoval, EveryRadiusIsAClosedCurveOfItsSize) {
  for (int b = 0; b <= 204; b++) {
    oval(0, 0, b, 15);
    // A set, because mirror images on an axis are plotted more than once and the size comparison
    // further down needs each pixel counted once.
    std::set<point> on;
    for (const auto& p : plots) {
      ASSERT_EQ(p.colour, 15) << "radius " << b;
      on.insert({p.x, p.y});
    }
    // The start values lie just outside the 640 by 350 screen, so the first pixel replaces all
    // four.
    int minx = 640, maxx = -1, miny = 350, maxy = -1;
    for (auto [x, y] : on) {
      minx = std::min(minx, x);
      maxx = std::max(maxx, x);
      miny = std::min(miny, y);
      maxy = std::max(maxy, y);
    }
    // Sideways the curve falls one short of its radius, except for radii 0 to 6 and 8, while
    // vertically it reaches the full radius. So 7 gives 6, 8 gives 8, 9 gives 8 and 10 gives 9, as
    // the last column in the table above shows.
    const int side = (b <= 6 || b == 8) ? b : b - 1;
    EXPECT_EQ(minx, 319 - side) << "radius " << b << ": leftmost pixel";
    EXPECT_EQ(maxx, 319 + side) << "radius " << b << ": rightmost pixel";
    EXPECT_EQ(miny, sy(b)) << "radius " << b << ": top pixel";
    EXPECT_EQ(maxy, sy(-b)) << "radius " << b << ": bottom pixel";
    // The curve is one piece, every pixel touching the next (eight neighbours).
    std::set<point> seen{*on.begin()};
    // A flood fill over the curve's own pixels with a vector as the stack. A pixel is pushed only
    // when its insert into seen succeeds, so none is handled twice and the loop ends; the step (0,
    // 0) is harmless for the same reason.
    std::vector<point> todo{*on.begin()};
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
          if (on.count({x + dx, y + dy}) && seen.insert({x + dx, y + dy}).second) todo.push_back({x + dx, y + dy});
    }
    // Since seen takes in nothing but pixels of the curve, equal sizes mean that all of them were
    // reached from the first one.
    EXPECT_EQ(seen.size(), on.size()) << "radius " << b << ": the curve falls apart";
    // And it is closed: from the centre, four-neighbour steps never get out past the curve.
    if (b < 2) continue;
    // The second fill starts at this pixel, the centre of the circle, so it must not belong to the
    // curve; marking it as reached would otherwise wipe out a curve pixel.
    ASSERT_FALSE(on.count({319, 175})) << "radius " << b;
    std::vector<char> mark(640 * 350, 0);  // 1 on the curve, 2 reached from the centre
    for (auto [x, y] : on) mark[static_cast<std::size_t>(y) * 640 + x] = 1;
    mark[175 * 640 + 319] = 2;
    todo = {{319, 175}};
    bool escaped = false;
    // The fill stops at the first step that leaves the bounding box, since one way out is enough
    // to prove a gap.
    while (!todo.empty() && !escaped) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      // Only straight steps are allowed here, though the curve itself may join diagonally. With
      // diagonal steps the fill would slip between two curve pixels that touch at a corner and
      // report a gap in a closed curve.
      for (point n : {point{x + 1, y}, point{x - 1, y}, point{x, y + 1}, point{x, y - 1}}) {
        // This test comes before the index into mark, so mark is read only inside the curve's box.
        // It also decides the result: a fill that gets into a corner of the box outside the curve
        // can walk on over the edge.
        if (n.first < minx || n.first > maxx || n.second < miny || n.second > maxy) {
          escaped = true;
          break;
        }
        char& m = mark[static_cast<std::size_t>(n.second) * 640 + n.first];
        // Any nonzero mark stops the fill, both the curve (1) and pixels already reached (2),
        // which also keeps the loop finite.
        if (m) continue;
        m = 2;
        todo.push_back(n);
      }
    }
    EXPECT_FALSE(escaped) << "radius " << b << ": the curve has a gap";
  }
}

TEST(Drawoval, RadiusOneNinetyReachesItsExtremes) {
  oval(0, 0, 190, 3);
  std::set<point> on;
  for (const auto& p : plots) on.insert({p.x, p.y});
  EXPECT_TRUE(on.count({sx(0), sy(190)}));
  EXPECT_TRUE(on.count({sx(0), sy(-190)}));
  EXPECT_TRUE(on.count({sx(189), sy(0)}));
  EXPECT_TRUE(on.count({sx(-189), sy(0)}));
  // The column at the full radius stays empty, in line with the rule that larger circles end one
  // short sideways: 190 reaches 189, but 190 up and down.
  EXPECT_FALSE(on.count({sx(190), sy(0)}));
}

// ---------------------------------------------------------------- sessions

// The pixels of a circle as the circle walk draws them.
void drawcircle(screen& s, int x, int y, int b, int colour) {
  // The expected picture comes from the program's own walk, so the session tests check the centre,
  // radius and colour the tool passes on, while the shape itself is covered by the Drawoval tests.
  oval(x, y, b, colour);
  for (const auto& p : plots) s[static_cast<std::size_t>(p.y) * 640 + p.x] = static_cast<std::uint8_t>(colour);
}

TEST(CircleMode, F2SwitchesAndEscOrF2SwitchesBack) {
  const session in = harness::run("Right*2 F2");
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(in.text[0], msgline("You are now in circle mode, ESC or F2 exit", 'C'));
  EXPECT_EQ(in.text[24], circlelegend);
  // The crosshair starts at (1, 1) with speed 10, so two steps right put it at 21. It is the only
  // thing expected in the picture.
  screen at21 = blank();
  cross(at21, 21, 1, 2);
  EXPECT_EQ(rowsdiff(in, at21), "");
  for (const char* key : {"Esc", "F2"}) {
    const session back = harness::run(std::string("Right*2 F2 ") + key);
    EXPECT_EQ(back.text[0], msgline("Line Mode", 'L')) << key;
    EXPECT_EQ(back.text[24], linelegend) << key;
    EXPECT_EQ(back.state, state(21, 1, 10)) << key;
    EXPECT_EQ(rowsdiff(back, at21), "") << key;
    // One more ESC tells the modes apart by behaviour and not just by the text shown: in line mode
    // it asks whether to exit, in circle mode it would have gone back to line mode.
    const session again = harness::run(std::string("Right*2 F2 ") + key + " Esc");
    EXPECT_EQ(again.text[0], msgline("Do you really want to exit? (y or n)", 'L')) << key << ": back in line mode";
  }
}

// In CircleIntoLine speed 7 takes x from 1 to -13 in circle mode and to -20 in line mode. In
// BoundsInCircleMode the 32nd step right would give 321 and the 22nd up 221; both are refused
// whole, leaving 311 and 211, not moved to the edge. Note that row is the horizontal coordinate
// and column the vertical one.
TEST(CircleMode, PositionAndSpeedCarryOverBothWays) {
  const struct {
    const char* name;
    const char* keys;
    int row, column, t;
    char letter;
  } cases[] = {
      {"LineIntoCircle", "s 5 Enter Right*2 F2 Up*3", 11, 16, 5, 'C'},
      {"CircleIntoLine", "F2 s 7 Enter Left*2 Esc Left", -20, 1, 7, 'L'},
      {"BoundsInCircleMode", "F2 Right*32 Up*22", 311, 211, 10, 'C'},
      {"ThereAndBackAgain", "F2 s 3 Enter Down Esc Down F2 Down", 1, -8, 3, 'C'},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.state, state(c.row, c.column, c.t)) << c.name;
    // The last character of the top text line is the mode letter, so this checks the mode whatever
    // message is showing.
    EXPECT_EQ(s.text[0].back(), c.letter) << c.name;
    screen want = blank();
    cross(want, c.row, c.column, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name;
  }
}

TEST(CircleMode, PendingPointsStayInTheirOwnMode) {
  // A line point pending at F2 is dropped: the first Enter in circle mode marks a centre.
  const session centre = harness::run("Enter Right*2 F2 Enter");
  // The message itself is the proof: with a point still pending, Enter would be the second one and
  // ask for a colour. The marker of the dropped line point at (1, 1) must be gone from the picture
  // too.
  EXPECT_EQ(centre.text[0], msgline("Plot first point at 21 1", 'C'));
  screen one = blank();
  cross(one, 21, 1, 2);
  EXPECT_EQ(rowsdiff(centre, one), "") << "the line's marker is gone";
  // A cancelled centre leaves nothing for line mode: its first Enter marks a point.
  const session line = harness::run("F2 Enter Right*2 Esc Esc Enter");
  // The first ESC only cancels the centre and the second leaves circle mode, so the last Enter is
  // the first one in line mode.
  EXPECT_EQ(line.text[0], msgline("Plot first point at 21 1", 'L'));
  EXPECT_EQ(rowsdiff(line, one), "");
}

// ESC and F2 must act alike, with the crosshair away from the centre or on it, and ESC also at the
// colour question. All the scripts end at (21, 1), so they share one expected picture.
TEST(CircleMode, CancelWithAPendingCentre) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {{"Esc", "F2 Enter Right*2 Esc"}, {"F2", "F2 Enter Right*2 F2"}, {"EscOnTheCentre", "F2 Right*2 Enter Esc"},
               {"F2OnTheCentre", "F2 Right*2 Enter F2"}, {"EscAtColour", "F2 Enter Right*2 Enter Esc"}};
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline("Circle Cancelled", 'C')) << c.name;
    EXPECT_EQ(s.text[24], circlelegend) << c.name;
    screen want = blank();
    cross(want, 21, 1, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name;
    // A run begins from the start position, so a follow-up key is tested by replaying the whole
    // script with that key added.
    const session next = harness::run(std::string(c.keys) + " Enter");
    EXPECT_EQ(next.text[0], msgline("Plot first point at 21 1", 'C')) << c.name << ": no centre pending";
    const session out = harness::run(std::string(c.keys) + " Esc");
    EXPECT_EQ(out.text[0], msgline("Line Mode", 'L')) << c.name << ": the next ESC leaves circle mode";
  }
}

// The picture of the line tests: a light green line along y = 1 and a magenta one along x = 1; the
// crosshair ends at (3, 1) with speed 1.
const std::string picture =
    "s 1 Enter Left*21 Enter Right*50 Enter 1 0 Enter Left*29 Down*10 Enter Up*20 Enter 5 Enter Down*10 Right*2 ";

// The cancelled run is compared with a run that makes the same moves without a centre. Crosshair
// and lines are then the same in both, and any difference comes from the centre's marker, even
// where it crossed the picture.
TEST(CircleMode, CancellingLeavesThePictureByteForByte) {
  const struct {
    const char* name;
    const char* keys;  // after the picture and F2
    const char* same;  // the same moves without a centre
  } cases[] = {
      {"EscAtColourOnTheCentre", "Enter Enter Esc", ""},
      {"EscAtColourThreeRight", "Enter Right*3 Enter Esc", "Right*3"},
      {"EscAtColourThreeUp", "Enter Up*3 Enter Esc", "Up*3"},
      {"EscOnTheCentre", "Enter Esc", ""},
      {"EscThreeRight", "Enter Right*3 Esc", "Right*3"},
      {"F2ThreeDiagonal", "Enter PgUp*3 F2", "PgUp*3"},
      {"F2OnTheCentre", "Enter F2", ""},
      {"ClearAnsweredNoThenEsc", "Enter Right*3 F10 n Esc", "Right*3"},
  };
  for (const auto& c : cases) {
    const session s = harness::run(picture + "F2 " + c.keys);
    const session same = harness::run(picture + "F2 " + c.same);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline("Circle Cancelled", 'C')) << c.name;
    // The top text line differs between the two runs because only one shows the cancel message, so
    // the comparison is of the rows from 14 down.
    EXPECT_EQ(lowerdiff(s, same), "") << c.name << " (rows counted from 14)";
  }
  // The switch itself takes a pending line point down without a trace.
  const session s = harness::run(picture + "Enter Right*3 F2");
  const session same = harness::run(picture + "Right*3 F2");
  EXPECT_EQ(lowerdiff(s, same), "") << "F2 with a line point three units away (rows counted from 14)";
  const session on = harness::run(picture + "Enter F2");
  const session sameon = harness::run(picture + "F2");
  EXPECT_EQ(lowerdiff(on, sameon), "") << "F2 with the crosshair on a line point (rows counted from 14)";
  const session back = harness::run(picture + "Enter Right*3 F2 Esc");
  const session sameback = harness::run(picture + "Right*3 F2 Esc");
  EXPECT_EQ(lowerdiff(back, sameback), "") << "and back in line mode (rows counted from 14)";
}

// The table fixes three rules. The radius is the larger axis distance: 30 right and 20 down give
// 30. The vertical distance of the centre from 0 plus the radius may be at most 204, and the
// horizontal one at most 314, so centre 110 with radius 204 is drawn and centre 111 is refused.
TEST(CircleTool, RadiusLimitsAndDrawing) {
  const struct {
    const char* name;
    point centre;
    const char* tocrosshair;  // moves at speed 1 from the centre
    point crosshair;
    int radius;  // -1: too big
  } cases[] = {
      {"CentreZeroRadius204", {0, 0}, "Right*204", {204, 0}, 204},
      {"CentreZeroRadius204Down", {0, 0}, "Down*204", {0, -204}, 204},
      {"CentreZeroOneRadius204", {0, 1}, "Right*204", {204, 1}, -1},
      {"CentreMinusOneRadius204", {0, -1}, "Down*204", {0, -205}, -1},
      {"CentreOneTenRadius204", {110, 0}, "Right*204", {314, 0}, 204},
      {"CentreOneElevenRadius204", {111, 0}, "Right*204", {315, 0}, -1},
      {"CentreMinusOneTenRadius204", {-110, 0}, "Left*204", {-314, 0}, 204},
      {"CentreMinusOneElevenRadius204", {-111, 0}, "Left*204", {-315, 0}, -1},
      {"LargerAxisDistanceIsTheRadius", {0, 0}, "Right*30 Down*20", {30, -20}, 30},
      {"LargerAxisDistanceVertical", {0, 0}, "Left*20 Up*30", {-20, 30}, 30},
      {"OnTheCentreOnePoint", {1, 1}, "", {1, 1}, 0},
      {"RadiusThree", {3, 1}, "Right*3", {6, 1}, 3},
  };
  for (const auto& c : cases) {
    // The colour 13 is typed in the refused cases as well, and "Circle too big" must still be
    // showing after its Enter. A refusal at the second Enter of the tool would let this last one
    // mark a new centre instead.
    const std::string keys =
        "F2" + moveto(1, 1, c.centre.first, c.centre.second) + "Enter " + c.tocrosshair + " Enter 1 3 Enter";
    const session s = harness::run(keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.radius < 0 ? "Circle too big" : "Circle mode", 'C')) << c.name;
    EXPECT_EQ(s.text[24], circlelegend) << c.name;
    EXPECT_EQ(s.state, state(c.crosshair.first, c.crosshair.second, 1)) << c.name;
    screen want = blank();
    if (c.radius >= 0) drawcircle(want, c.centre.first, c.centre.second, c.radius, 13);
    // The crosshair goes on after the circle because it lies over it; for a refused circle it is
    // all there is.
    cross(want, c.crosshair.first, c.crosshair.second, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name;
    const session next = harness::run(keys + " Enter");
    EXPECT_EQ(next.text[0],
              msgline("Plot first point at " + std::to_string(c.crosshair.first) + " " +
                          std::to_string(c.crosshair.second),
                      'C'))
        << c.name << ": no centre pending afterwards";
  }
}

// In these circles the centre's marker and the crosshair lie close to or across the curve, so a
// badly restored pixel would be hidden at first. Moving the crosshair up by 100 in one step
// uncovers the area before the comparison.
TEST(CircleTool, SmallCirclesLeaveNoMarkerPixel) {
  const struct {
    const char* name;
    const char* keys;  // from (3, 1), after the circle the crosshair goes 100 up
    int radius;
    point crosshair;
  } cases[] = {
      {"ThreeRight", "Right*3", 3, {6, 101}},
      {"ThreeUp", "Up*3", 3, {3, 104}},
      {"TwoDiagonal", "End*2", 2, {1, 99}},
      {"OneLeft", "Left", 1, {2, 101}},
      {"OnTheCentre", "", 0, {3, 101}},
  };
  // Both beginnings leave the crosshair at (3, 1) with speed 1, so one table serves for the black
  // screen and for the picture.
  for (bool under : {false, true}) {
    for (const auto& c : cases) {
      const std::string circle = "F2 Enter " + std::string(c.keys) + " Enter 1 4 Enter s 1 0 0 Enter Up";
      const session s = harness::run((under ? picture : "s 1 Enter Right*2 ") + circle);
      ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
      screen want = blank();
      if (under) {
        // The horizontal line was marked from -20 to 30, yet its expected pixels stop at 29, while
        // the vertical one includes both ends, -9 and 11. The vertical line comes second and
        // therefore owns the crossing at (1, 1).
        for (int x = -20; x <= 29; x++) plot(want, x, 1, 10);
        for (int y = -9; y <= 11; y++) plot(want, 1, y, 5);
      }
      // The circle is drawn on a screen of its own and only its nonzero pixels are copied, so it
      // covers the lines where it crosses them and leaves the rest.
      screen ring = blank();
      drawcircle(ring, 3, 1, c.radius, 14);
      for (std::size_t i = 0; i < want.size(); i++)
        if (ring[i]) want[i] = ring[i];
      cross(want, c.crosshair.first, c.crosshair.second, 2);
      EXPECT_EQ(rowsdiff(s, want), "") << c.name << (under ? " over the picture" : " on black");
    }
  }
}

TEST(CircleMode, ClearScreen) {
  const session q = harness::run("F2 F10");
  EXPECT_EQ(q.text[0], msgline("Do you really want to clear screen? (y or n) ", 'C'));

  // The question is answered yes after a finished circle, with a centre pending and with nothing
  // pending, once with a capital Y. The crosshair is at 31 each time, and the clear has to drop
  // the pending centre without leaving circle mode.
  for (const char* keys : {"F2 Enter Right*3 Enter 5 Enter F10 y", "F2 Enter Right*3 F10 y", "F2 Right*3 F10 Y"}) {
    const session s = harness::run(keys);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.text[0], msgline("Circle mode", 'C')) << keys;
    EXPECT_EQ(s.text[24], circlelegend) << keys;
    screen want = blank();
    cross(want, 31, 1, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << keys;
    const session next = harness::run(std::string(keys) + " Enter");
    EXPECT_EQ(next.text[0], msgline("Plot first point at 31 1", 'C')) << keys << ": nothing pending";
    const session out = harness::run(std::string(keys) + " Esc");
    EXPECT_EQ(out.text[0], msgline("Line Mode", 'L')) << keys << ": still circle mode";
  }

  const session idle = harness::run("F2 Right*3 F10 n");
  EXPECT_EQ(idle.text[0], msgline("Circle mode", 'C'));
  const session pending = harness::run("F2 Enter Right*3 F10 n");
  // Answering no brings back the message of the pending centre, with the centre's position (1, 1)
  // and not that of the crosshair at 31.
  EXPECT_EQ(pending.text[0], msgline("Plot first point at 1 1", 'C'));
  screen both = blank();
  // The centre's marker looks just like the crosshair, so the expected picture has two crosses.
  cross(both, 1, 1, 2);
  cross(both, 31, 1, 2);
  EXPECT_EQ(rowsdiff(pending, both), "");
  const session asked = harness::run("F2 Enter Right*3 F10 Up Enter");
  // Up counts as a no and is used up by the question. The Enter after it is then the tool's second
  // one, which asks for the colour.
  EXPECT_EQ(asked.text[0], msgline("Enter color (Color 0 erases) ", 'C')) << "the centre is still pending";
  EXPECT_EQ(asked.state, state(31, 1, 10)) << "the answer Up does not move";
}

TEST(CircleMode, UnboundKeysDoNothing) {
  // The run with F2 alone is the baseline: an unbound key may change neither the picture, the text
  // nor the position and speed.
  const session start = harness::run("F2");
  for (const char* k : {"a", "Ins", "Del", "ext:13", "ext:27", "ext:115", "Tab", "Space", "code:200"}) {
    const session s = harness::run(std::string("F2 ") + k);
    EXPECT_EQ(harness::diff(s.raw, start.raw), "") << "key " << k;
    EXPECT_EQ(s.text, start.text) << "key " << k;
    EXPECT_EQ(s.state, start.state) << "key " << k;
  }
}

}  // namespace
