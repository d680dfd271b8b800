// The line tool: the line walk point by point, the two Enters and ESC, and the first-point marker
// and the crosshair coming off the picture without a trace.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include "loop/loop.h"
#include "tests/expect.h"
#include "tests/harness.h"

namespace {

using namespace harness;
using point = std::pair<int, int>;

// ---------------------------------------------------------------- the line walk

std::string describe(const std::vector<point>& points) {
  // Each point ends in a space, which the messages built from it count on; an empty list gives an
  // empty string.
  std::string s;
  for (auto [x, y] : points) s += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
  return s;
}

TEST(Drawline, WorkedExamplesInPlottingOrder) {
  // The cases pin down which ends are plotted. A line that is wider than high leaves out its end
  // point, one that is higher than wide has both ends, an exact diagonal runs beside its two
  // points and plots neither, and a line of no length plots nothing.
  const struct {
    point from, to;
    std::vector<point> points;
  } cases[] = {
      {{0, 0}, {10, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
      {{10, 0}, {0, 0}, {{10, 0}, {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}}},
      {{0, 0}, {0, 10}, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}}},
      {{0, 0}, {3, 3}, {{0, 1}, {1, 2}, {2, 3}}},
      {{0, 0}, {3, -3}, {{0, -1}, {1, -2}, {2, -3}}},
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {{0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {{0, 0}, {5, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}}},
      {{0, 0}, {0, 0}, {}},
      {{0, 0}, {-2, -4}, {{0, 0}, {-1, -1}, {-1, -2}, {-2, -3}, {-2, -4}}},
      {{0, 0}, {-4, 0}, {{0, 0}, {-1, 0}, {-2, 0}, {-3, 0}}},
      {{0, 0}, {0, -3}, {{0, 0}, {0, -1}, {0, -2}, {0, -3}}},
  };
  for (const auto& c : cases) {
    graphics();
    // The calls are recorded instead of the screen, because plane points can share a pixel: (0, 0)
    // and (0, 1) both fall on (319, 175), and a screen would not show whether both were plotted,
    // or in which order.
    const std::vector<plotted> plots = plotsof([&] {
      tintora::drawline(static_cast<tintora::i16>(c.from.first), static_cast<tintora::i16>(c.from.second),
                        static_cast<tintora::i16>(c.to.first), static_cast<tintora::i16>(c.to.second), 9);
    });
    const std::string what = "drawline from " + describe({c.from}) + "to " + describe({c.to}) + "should plot " +
                             describe(c.points);
    // Must stop the test on a mismatch, since the loop below uses the index of a plot to read the
    // expected points.
    ASSERT_EQ(plots.size(), c.points.size()) << what;
    for (std::size_t i = 0; i < plots.size(); i++) {
      // The table is in plane coordinates and the plots are in screen ones, so (0, 0) is expected
      // at (319, 175).
      EXPECT_EQ(plots[i].x, sx(c.points[i].first)) << what << ": point " << i;
      EXPECT_EQ(plots[i].y, sy(c.points[i].second)) << what << ": point " << i;
      EXPECT_EQ(plots[i].colour, 9) << what << ": point " << i;
    }
  }
}

// ---------------------------------------------------------------- the line tool in sessions

// The points of a line, plotted in the colour.
void line(screen& s, const std::vector<point>& points, int colour) {
  // The points come from the test's own lists and not from drawline(), so a mistake in the walk
  // cannot slip into the expected screen as well.
  for (auto [x, y] : points) plot(s, x, y, colour);
}

// Both ends are included. A horizontal line drawn to the right leaves out its end column, so one
// from x = 1 to 31 is span(1, 30, y).
std::vector<point> span(int x1, int x2, int y) {
  std::vector<point> p;
  for (int x = x1; x <= x2; x++) p.push_back({x, y});
  return p;
}
// Both ends are included, as in a vertical line drawn by the tool.
std::vector<point> column(int x, int y1, int y2) {
  std::vector<point> p;
  for (int y = y1; y <= y2; y++) p.push_back({x, y});
  return p;
}

// The crosshair starts at (1, 1) and moves ten units a key until s sets another speed. In
// HorizontalLineLeavesItsEndColumn it goes at speed 1 to (0, 0), marks the point, goes to (10, 0)
// and draws in colour 9; speed 100 and Up then take it to (10, 100), clear of the line. The marker
// has the crosshair's shape, so a case with both apart lists two crosses.
TEST(LineTool, MarkerCrosshairAndLines) {
  const struct {
    const char* name;
    const char* keys;
    const char* row0;
    std::vector<std::pair<std::vector<point>, int>> lines;  // drawn in order
    std::vector<std::pair<point, int>> crosses;             // drawn in order after the lines
  } cases[] = {
      {"FirstEnterBeforeAnyMove", "Enter", "Plot first point at 1 1", {}, {{{1, 1}, 2}}},
      {"MarkerStaysWhileTheCrosshairMoves", "Enter Right*3", "Plot first point at 1 1", {}, {{{1, 1}, 2}, {{31, 1}, 2}}},
      {"CrosshairBackOnThePointIsRed", "Enter Right Left", "Plot first point at 1 1", {}, {{{1, 1}, 4}}},
      {"MarkerGreenAgainWhenTheCrosshairLeaves", "Enter Right Left Right", "Plot first point at 1 1", {},
       {{{1, 1}, 2}, {{11, 1}, 2}}},
      {"HorizontalLineLeavesItsEndColumn", "s 1 Enter Left Down Enter Right*10 Enter 9 Enter s 1 0 0 Enter Up",
       "Line mode", {{span(0, 9, 0), 9}}, {{{10, 100}, 2}}},
      {"VerticalLineHasBothEnds", "s 1 Enter Left Down Enter Up*10 Enter 9 Enter s 1 0 0 Enter Right", "Line mode",
       {{column(0, 0, 10), 9}}, {{{100, 10}, 2}}},
      {"DiagonalMissesItsStart", "s 1 Enter Enter PgUp*3 Enter 1 4 Enter s 5 0 Enter Down", "Line mode",
       {{{{1, 2}, {2, 3}, {3, 4}}, 14}}, {{{4, -46}, 2}}},
      {"ColourZeroErases", "Enter Right*3 Enter 1 2 Enter Left*3 Enter Right*3 Enter 0 Enter Up", "Line mode", {},
       {{{31, 11}, 2}}},
      {"TwoEntersInOnePlaceDrawNothing", "Enter Enter 5 Enter", "Line mode", {}, {{{1, 1}, 2}}},
      {"RefusedColourThenValid", "Enter Right*3 Enter 1 6 Enter 3 Enter Up*2", "Line mode", {{span(1, 30, 1), 3}},
       {{{31, 21}, 2}}},
      {"LineUnderTheCrosshairComesBack", "Enter Right*3 Enter 1 2 Enter Left*3", "Line mode", {{span(1, 30, 1), 12}},
       {{{1, 1}, 2}}},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    // The message is checked here because the comparison of the picture begins at row 14, below
    // the first text line.
    EXPECT_EQ(s.text[0], msgline(c.row0)) << c.name;
    // The lines go in before the crosses, because the crosshair and the marker lie over the
    // picture.
    screen want = blank();
    for (const auto& [points, colour] : c.lines) line(want, points, colour);
    for (const auto& [at, colour] : c.crosses) cross(want, at.first, at.second, colour);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name;
  }
}

// A picture under the point (3, 1): a light green line across it (so the marker there is red) and a
// magenta line through (1, 1); the crosshair ends at (3, 1) with speed 1.
const std::string picture =
    "s 1 Enter Left*21 Enter Right*50 Enter 1 0 Enter Left*29 Down*10 Enter Up*20 Enter 5 Enter Down*10 Right*2 ";

// Follows the keys of picture and has to change with them. From (1, 1) the crosshair goes to (-20,
// 1) and on to (30, 1), which in colour 10 fills columns -20 to 29. Back at x = 1 it draws from y
// = -9 to 11 in colour 5, which therefore holds the crossing at (1, 1). The crosshair is left out,
// so each test adds its own.
screen pictureunder() {
  screen s = blank();
  line(s, span(-20, 29, 1), 10);
  line(s, column(1, -9, 11), 5);
  return s;
}

// Each case runs twice from the same picture, once with the line tool and once with only the moves
// in same, so a difference must come from the tool. Where the crosshair returns to its start, or
// never leaves it, same is empty. The last case is not cancelled, but a line between equal points
// plots nothing and must leave the picture alone too.
TEST(LineTool, CancellingLeavesThePictureByteForByte) {
  const struct {
    const char* name;
    const char* keys;      // after the picture
    const char* same;      // the same crosshair moves without the line tool
    const char* row0;
  } cases[] = {
      {"EscAtColourOnThePoint", "Enter Enter Esc", "", "Line Cancelled"},
      {"EscAtColourThreeRight", "Enter Right*3 Enter Esc", "Right*3", "Line Cancelled"},
      {"EscAtColourThreeUp", "Enter Up*3 Enter Esc", "Up*3", "Line Cancelled"},
      {"EscAtColourThreeDiagonal", "Enter PgUp*3 Enter Esc", "PgUp*3", "Line Cancelled"},
      {"EscAtColourFarAway", "Enter Right*20 Enter Esc", "Right*20", "Line Cancelled"},
      {"EscAtColourAfterRefusal", "Enter Right*3 Enter 1 6 Enter Esc", "Right*3", "Line Cancelled"},
      {"EscOnThePoint", "Enter Esc", "", "Line Cancelled"},
      {"EscThreeRight", "Enter Right*3 Esc", "Right*3", "Line Cancelled"},
      {"EscThreeDown", "Enter Down*3 Esc", "Down*3", "Line Cancelled"},
      {"EscThreeDiagonal", "Enter End*3 Esc", "End*3", "Line Cancelled"},
      {"EscAfterLeavingAndComingBack", "Enter Right*3 Left*3 Esc", "", "Line Cancelled"},
      {"ClearAnsweredNoThenEsc", "Enter Right*3 F10 n Esc", "Right*3", "Line Cancelled"},
      {"TwoEntersOnThePointDrawNothing", "Enter Enter 5 Enter", "", "Line mode"},
  };
  for (const auto& c : cases) {
    const session s = harness::run(picture + c.keys);
    const session same = harness::run(picture + c.same);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.row0)) << c.name;
    // The state holds the crosshair's position and speed, so this also shows that the moves in
    // same lead to the same place.
    EXPECT_EQ(s.state, same.state) << c.name;
    EXPECT_EQ(lowerdiff(s, same), "") << c.name << " (rows counted from 14)";
  }
  // The reference itself: the picture with a red crosshair over the light green centre.
  const session start = harness::run(picture);
  // The cases above compare sessions only with each other and would agree even if picture drew
  // nothing, so its screen is checked once against one built here.
  screen want = pictureunder();
  cross(want, 3, 1, 4);
  EXPECT_EQ(rowsdiff(start, want), "");
}

// The lines are shorter than the marker's arms, so a marker pixel left behind would lie on or
// right beside them. The move of 100 at the end takes the crosshair out of the way. ThreeRight
// runs from (3, 1) to (6, 1), plots columns 3 to 5 and leaves the crosshair at (6, 101).
TEST(LineTool, ShortLinesLeaveNoMarkerPixel) {
  const struct {
    const char* name;
    const char* keys;  // after the picture: a short line in colour 14, then the crosshair far away
    std::vector<point> points;
    point crosshair;
  } cases[] = {
      {"ThreeRight", "Enter Right*3 Enter 1 4 Enter s 1 0 0 Enter Up", span(3, 5, 1), {6, 101}},
      {"ThreeUp", "Enter Up*3 Enter 1 4 Enter s 1 0 0 Enter Up", column(3, 1, 4), {3, 104}},
      {"ThreeDown", "Enter Down*3 Enter 1 4 Enter s 1 0 0 Enter Up", column(3, -2, 1), {3, 98}},
      {"ThreeDiagonal", "Enter PgUp*3 Enter 1 4 Enter s 1 0 0 Enter Up", {{3, 2}, {4, 3}, {5, 4}}, {6, 104}},
      {"TwoLeft", "Enter Left*2 Enter 1 4 Enter s 1 0 0 Enter Up", {{3, 1}, {2, 1}}, {1, 101}},
      {"OneRight", "Enter Right Enter 1 4 Enter s 1 0 0 Enter Up", {{3, 1}}, {4, 101}},
  };
  for (const auto& c : cases) {
    const session s = harness::run(picture + c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    screen want = pictureunder();
    // Drawn after the picture, as in the session, so colour 14 replaces the colour 10 where they
    // meet.
    line(want, c.points, 14);
    cross(want, c.crosshair.first, c.crosshair.second, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name;
  }
  // The same lines again with nothing beneath them, so what has to come back under the marker is
  // black instead of the coloured lines. Right*2 at speed 1 brings the crosshair from (1, 1) to
  // (3, 1), where picture also leaves it, and the expected points hold for both loops.
  for (const auto& c : cases) {
    const session s = harness::run(std::string("s 1 Enter Right*2 ") + c.keys);
    screen want = blank();
    line(want, c.points, 14);
    cross(want, c.crosshair.first, c.crosshair.second, 2);
    // A session that failed needs no check of its own here: without a full screen rowsdiff()
    // returns the runner's error text, which is not empty.
    EXPECT_EQ(rowsdiff(s, want), "") << c.name << " on a black picture";
  }
}

}  // namespace
