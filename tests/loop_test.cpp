// The line-mode command loop: the drawing screen at startup, crosshair moves and their bounds,
// the crosshair's colour, F10 and the exit question, and keys that do nothing.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "loop/loop.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "tests/expect.h"
#include "tests/harness.h"

namespace {

using namespace harness;

// A number typed digit by digit.
std::string digits(int n) {
  std::string s;
  // Script tokens are separated by spaces, so 12 becomes "1 2": the separator goes in front of
  // each digit but the first.
  for (char d : std::to_string(n)) s += std::string(s.empty() ? "" : " ") + d;
  return s;
}

// ---------------------------------------------------------------- startup

TEST(Startup, WelcomeLetterLegendAndGreenCrosshairAtOneOne) {
  const session s = harness::run("");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text[0], msgline("Welcome to Tintora"));
  EXPECT_EQ(s.text[24], linelegend);
  for (int r = 1; r < 24; r++) EXPECT_EQ(s.text[r], std::string(80, ' ')) << "text row " << r;
  EXPECT_EQ(s.state, state(1, 1, 10));
  EXPECT_EQ(rowsdiff(s, startscreen(), 0, 349), "");
}

// ---------------------------------------------------------------- moves

TEST(Moves, StepsByTheSpeedAndUndoesAStepPastItsBound) {
  // Each case starts at (1, 1) with speed 10; row is the horizontal coordinate, column the
  // vertical one. Right*31 gives 1 + 310 = 311; one more step would give 321, past 315, and is
  // taken back whole. At speed 4 the next step lands on 315 exactly. The bounds -315, 220 and -215
  // are reached in the same way. A diagonal key treats its axes apart: PgUp from (315, 0) at speed
  // 10 loses the 325 but keeps the 10.
  const struct {
    const char* name;
    const char* keys;
    int row, column, t;
  } cases[] = {
      {"RightToThreeEleven", "Right*31", 311, 1, 10},
      {"RightPastBoundIsUndone", "Right*32", 311, 1, 10},
      {"RightAtSpeedFourReachesBound", "Right*31 s 4 Enter Right", 315, 1, 4},
      {"RightAtBoundStays", "Right*31 s 4 Enter Right Right", 315, 1, 4},
      {"UpStopsAtTwoEleven", "Up*22", 1, 211, 10},
      {"UpAtSpeedNineReachesBound", "Up*21 s 9 Enter Up Up", 1, 220, 9},
      {"DownPastBoundIsUndone", "Down*22", 1, -209, 10},
      {"DownAtSpeedSixReachesBound", "Down*21 s 6 Enter Down Down", 1, -215, 6},
      {"LeftPastBoundIsUndone", "Left*32", -309, 1, 10},
      {"LeftAtSpeedSixReachesBound", "Left*31 s 6 Enter Left Left", -315, 1, 6},
      {"UndoIsNotAClampUp", "s 1 0 0 Enter Up*3", 1, 201, 100},
      {"UndoIsNotAClampRight", "s 1 0 0 Enter Right*4", 301, 1, 100},
      {"Home", "Home", -9, 11, 10},
      {"End", "End", -9, -9, 10},
      {"PgUp", "PgUp", 11, 11, 10},
      {"PgDn", "PgDn", 11, -9, 10},
      {"PgUpAtRightBoundMovesOnlyUp", "Right*31 s 4 Enter Right s 1 Enter Down s 1 0 Enter PgUp", 315, 10, 10},
      {"PgDnAtRightBoundMovesOnlyDown", "Right*31 s 4 Enter Right s 1 0 Enter PgDn", 315, -9, 10},
      {"HomeAtTopMovesOnlyLeft", "Up*21 s 9 Enter Up s 1 0 Enter Home", -9, 220, 10},
      {"EndAtBottomLeftStays", "Left*31 Down*21 s 6 Enter Left Down End", -315, -215, 6},
      {"PgUpAtTopRightStays", "Right*31 Up*21 s 4 Enter Right s 9 Enter Up PgUp", 315, 220, 9},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.state, state(c.row, c.column, c.t)) << c.name;
    // The expected picture is empty but for one crosshair, so a pixel left behind anywhere on the
    // way makes the comparison fail. The crosshair is green, colour 2, because its centre lies on
    // an empty pixel.
    screen want = blank();
    cross(want, c.row, c.column, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name << ": only the crosshair at its new place";
  }
}

// An arm covers the offsets -5 to 4 from the centre. At column 220 the top point is 224, which
// sy() maps to pixel row 13, one above the picture; at -215 the lowest is -220, pixel row 335,
// still in the picture. Column 219 reaches only 223, yet that is pixel row 13 too, because plane
// steps are finer than pixel rows.
TEST(Moves, CrosshairArmsAtTheEdgesOfThePicture) {
  const struct {
    const char* name;
    const char* keys;
    int row, column;
    int edgex, edgey;  // a screen pixel outside the picture rows that the arm reaches, or -1
  } cases[] = {
      {"LeftBoundArmLosesItsLeftmostPoint", "Left*31 s 6 Enter Left", -315, 1, -1, -1},
      {"TopBoundArmReachesMessageLine", "Up*21 s 9 Enter Up", 1, 220, 320, 13},
      {"ColumnTwoNineteenReachesMessageLine", "Up*21 s 8 Enter Up", 1, 219, 320, 13},
      {"BottomBoundArmStopsAboveLegend", "Down*21 s 6 Enter Down", 1, -215, -1, -1},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    screen want = blank();
    cross(want, c.row, c.column, 2);
    legend(want, false);
    EXPECT_EQ(rowsdiff(s, want, 14, 349), "") << c.name;
    // The comparison above starts at row 14, so a point on row 13 has to be read by itself; -1
    // marks the cases that have none.
    if (c.edgex >= 0) {
      EXPECT_EQ(s.pixel(c.edgex, c.edgey), 2) << c.name;
    }
  }
  EXPECT_EQ(sy(224), 13);
  EXPECT_EQ(sy(-220), 335);
}

TEST(Moves, MoveUndoneOnBothAxesStillRedrawsInPlace) {
  // After the first Enter the crosshair and the green marker are the same pixels; a move that goes
  // nowhere restores, saves and draws again, and over the green centre the crosshair turns red.
  const session s = harness::run("Right*31 Up*21 s 9 Enter Up s 4 Enter Right Enter PgUp");
  ASSERT_EQ(s.status, 0) << s.err;
  // PgUp at speed 4 would go to (319, 224), past both 315 and 220, so each axis falls back and the
  // position is unchanged. Only the colour shows that the drawing steps ran: had they been
  // skipped, the crosshair would still be green.
  EXPECT_EQ(s.state, state(315, 220, 4));
  screen want = blank();
  cross(want, 315, 220, 4);
  EXPECT_EQ(rowsdiff(s, want), "");
}

TEST(Moves, ManyMovesLeaveNothingBehind) {
  const session s = harness::run("Right*7 Up*5 Home*3 PgDn*9 End*2 PgUp*4 Left*12 Down*3 s 3 Enter Right*5 Up*7");
  ASSERT_EQ(s.status, 0) << s.err;
  // The sums follow the script key by key, ten units a step up to Down*3 and three a step after
  // that; the diagonal keys count in both. They come to (46, 2), and no stop on the way passes a
  // bound, so no step is undone.
  const int row = 1 + 70 - 30 + 90 - 20 + 40 - 120 + 15, column = 1 + 50 + 30 - 90 - 20 + 40 - 30 + 21;
  EXPECT_EQ(s.state, state(row, column, 3));
  screen want = blank();
  cross(want, row, column, 2);
  EXPECT_EQ(rowsdiff(s, want), "");
}

// ---------------------------------------------------------------- crosshair colour

TEST(Crosshair, RedOverGreenAndCyanShadesGreenOverAnythingElse) {
  for (int c = 0; c < 16; c++) {
    graphics();
    // The colour has to be on the centre before drawx() runs, which picks its own colour by it.
    tintora::plots(5, 5, static_cast<tintora::i16>(c));
    tintora::plots(6, 5, 2);  // an arm pixel other than the centre does not decide
    tintora::drawx(5, 5);
    const int want = overlaycolour(c);
    // Ten positions on each arm, -5 to 4; offset 0 is the centre, which both arms pass through and
    // which is overdrawn as well.
    for (int i = -5; i < 5; i++) {
      EXPECT_EQ(tintora::readpixel(static_cast<tintora::i16>(5 + i), 5), want) << "centre colour " << c << ", arm x " << 5 + i;
      EXPECT_EQ(tintora::readpixel(5, static_cast<tintora::i16>(5 + i)), want) << "centre colour " << c << ", arm y " << 5 + i;
    }
  }
}

TEST(Crosshair, SaveHoldsThePositionsInOrderAndRestorePutsThemBack) {
  graphics();
  // A colour for every screen pixel around plane (20, 30).
  auto colourat = [](int px, int py) { return (px * 7 + py * 3) % 16; };
  // The patch spans plane 10 to 30 across and 20 to 40 up, wider than the arms, which reach 15 to
  // 24 and 25 to 34. sy() falls as plane y rises, so the loop runs from sy(40) to sy(20).
  for (int py = sy(40); py <= sy(20); py++)
    for (int px = sx(10); px <= sx(30); px++)
      tintora::quickplot(static_cast<tintora::i16>(px), static_cast<tintora::i16>(py), static_cast<tintora::i16>(colourat(px, py)));
  std::array<std::uint8_t, 640 * 350> before;
  pc::screenshot(before);
  // Saving comes before drawing; in the other order safe would hold the crosshair's own colour.
  tintora::drawsafe(20, 30);
  // Entries 0 to 9 are the horizontal arm from left to right, x 15 to 24; entries 10 to 19 are the
  // vertical one from bottom to top, y 25 to 34.
  for (int k = 0; k < 10; k++) EXPECT_EQ(tintora::safe[k], colourat(sx(15 + k), sy(30))) << "safe[" << k << "]";
  for (int k = 10; k < 20; k++) EXPECT_EQ(tintora::safe[k], colourat(sx(20), sy(15 + k))) << "safe[" << k << "]";
  // The centre (20, 30) is saved twice, as x = 15 + 5 and as y = 15 + 15.
  EXPECT_EQ(tintora::safe[5], tintora::safe[15]);
  tintora::drawx(20, 30);
  tintora::restorex(20, 30);
  std::array<std::uint8_t, 640 * 350> after;
  pc::screenshot(after);
  EXPECT_EQ(harness::diff(std::vector<std::uint8_t>(before.begin(), before.end()),
                          std::vector<std::uint8_t>(after.begin(), after.end())),
            "");
  // The second buffer, safety, goes through the same round trip. The screen has been restored by
  // now, so it must pick up the values that safe still holds.
  tintora::drawsafety(20, 30);
  for (int k = 0; k < 20; k++) EXPECT_EQ(tintora::safety[k], tintora::safe[k]) << "safety[" << k << "]";
  tintora::drawx(20, 30);
  tintora::restorety(20, 30);
  pc::screenshot(after);
  EXPECT_EQ(harness::diff(std::vector<std::uint8_t>(before.begin(), before.end()),
                          std::vector<std::uint8_t>(after.begin(), after.end())),
            "");
}

TEST(Crosshair, ColourFollowsTheLineUnderItsCentre) {
  // A vertical line from (1, 1) to (1, 21) ends under the crosshair's centre.
  for (int c = 0; c < 16; c++) {
    // The first Enter marks (1, 1), Up*2 goes to (1, 21), the second Enter marks that end, and the
    // digits with the last Enter answer the colour prompt.
    const session s = harness::run("Enter Up*2 Enter " + digits(c) + " Enter");
    ASSERT_EQ(s.status, 0) << s.err;
    screen want = blank();
    for (int y = 1; y <= 21; y++) plot(want, 1, y, c);
    cross(want, 1, 21, overlaycolour(c));
    EXPECT_EQ(rowsdiff(s, want), "") << "line colour " << c;
  }
}

// ---------------------------------------------------------------- clear screen

TEST(ClearScreen, QuestionThenYesClearsEverythingButKeepsThePlace) {
  const session q = harness::run("Enter Right*3 Enter 5 Enter F10");
  EXPECT_EQ(q.text[0], msgline("Do you really want to clear screen? (y or n) "));

  // row is where the moves had brought the crosshair, 1 + 3 * 10 = 31 or 1 + 2 * 10 = 21; it must
  // survive the clearing although the picture does not.
  const struct {
    const char* name;
    const char* keys;
    int row;
  } cases[] = {
      {"AfterALine", "Enter Right*3 Enter 5 Enter F10 y", 31},
      {"CapitalY", "Enter Right*3 Enter 5 Enter F10 Y", 31},
      {"WithAPendingPoint", "Enter Right*2 F10 y", 21},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.text[0], msgline("Line mode")) << c.name;
    EXPECT_EQ(s.text[24], linelegend) << c.name;
    EXPECT_EQ(s.state, state(c.row, 1, 10)) << c.name;
    screen want = blank();
    cross(want, c.row, 1, 2);
    legend(want, false);
    EXPECT_EQ(rowsdiff(s, want, 14, 349), "") << c.name;
    // Nothing is pending: the next Enter marks a first point.
    const session next = harness::run(std::string(c.keys) + " Enter");
    // A point still pending would make this Enter the second one and bring up the colour prompt
    // instead.
    EXPECT_EQ(next.text[0], msgline("Plot first point at " + std::to_string(c.row) + " 1")) << c.name;
  }
}

TEST(ClearScreen, AnyOtherAnswerKeepsPictureAndPendingPoint) {
  const struct {
    const char* name;
    const char* answer;
  } answers[] = {{"n", "n"}, {"Esc", "Esc"}, {"Enter", "Enter"}, {"Up", "Up"}, {"F10", "F10"}, {"Space", "Space"}};
  for (const auto& a : answers) {
    const session idle = harness::run(std::string("Enter Right*3 Enter 5 Enter F10 ") + a.answer);
    ASSERT_EQ(idle.status, 0) << idle.err;
    EXPECT_EQ(idle.text[0], msgline("Line mode")) << a.name;
    EXPECT_EQ(idle.state, state(31, 1, 10)) << a.name << ": the answer does not move the cursor";
    screen want = blank();
    // The line's end, x = 31, can be left out because the crosshair's centre covers it.
    for (int x = 1; x <= 30; x++) plot(want, x, 1, 5);
    cross(want, 31, 1, 2);
    EXPECT_EQ(rowsdiff(idle, want), "") << a.name;

    const session pending = harness::run(std::string("Enter Right*2 F10 ") + a.answer);
    EXPECT_EQ(pending.text[0], msgline("Plot first point at 1 1")) << a.name;
    screen marked = blank();
    // Marker and crosshair are both green crosses: the marker stays at (1, 1) while the crosshair
    // has moved 2 * 10 to x = 21.
    cross(marked, 1, 1, 2);
    cross(marked, 21, 1, 2);
    EXPECT_EQ(rowsdiff(pending, marked), "") << a.name;
    const session asked = harness::run(std::string("Enter Right*2 F10 ") + a.answer + " Enter");
    EXPECT_EQ(asked.text[0], msgline("Enter color (Color 0 erases) ")) << a.name << ": the point is still pending";
  }
}

TEST(ClearScreen, MessagesCoverTheCrosshairArmOnTheMessageLine) {
  // At column 220 the top of the vertical arm is pixel (320, 13), in text cell (40, 0). A message
  // replaces whole cells; what is written after the crosshair wipes that pixel, and a question
  // answered no, or the speed prompt, leaves the crosshair as it is.
  const struct {
    const char* name;
    const char* keys;
    int top;  // colour of pixel (320, 13)
  } cases[] = {
      {"CrosshairDrawnAfterTheMessage", "Up*21 s 9 Enter Up", 2},
      {"ClearAnsweredNo", "Up*21 s 9 Enter Up F10 n", 0},
      {"ExitAnsweredNo", "Up*21 s 9 Enter Up Esc n", 0},
      {"SpeedPrompt", "Up*21 s 9 Enter Up s 9 Enter", 0},
      {"ClearAnsweredYes", "Up*21 s 9 Enter Up F10 y", 2},
      {"FirstPointMarkerDrawnAfterItsMessage", "Up*21 s 9 Enter Up Enter", 2},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.keys);
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    // Row 13 is outside what rowsdiff() compares by default, so the wiped or kept point is checked
    // here, while the picture below must show the same crosshair in each case. In the last case
    // the marker lies on the very same pixels.
    EXPECT_EQ(s.pixel(320, 13), c.top) << c.name;
    screen want = blank();
    cross(want, 1, 220, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << c.name;
  }
}

// ---------------------------------------------------------------- exit

TEST(Exit, QuestionAndYesEndsInTextMode) {
  const session q = harness::run("Esc");
  EXPECT_EQ(q.text[0], msgline("Do you really want to exit? (y or n)"));
  // With Undo or Redo in the script the runner keeps the session's journal; Esc y still ends it.
  for (const char* yes : {"Esc y", "Esc Y", "Undo Redo Esc y"}) {
    const session s = harness::run(std::string("Enter Right Enter 9 Enter ") + yes);
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_EQ(s.raw.size(), 640u * 350u);
    EXPECT_EQ(harness::diff(s.raw, std::vector<std::uint8_t>(640 * 350, 0)), "") << "answer " << yes << ": text mode shows no pixels";
  }
  // The session ends at y, so the three Right keys are never read and the runner's message has to
  // contain their number.
  const session left = harness::run("Esc y Right Right Right");
  EXPECT_NE(left.err.find('3'), std::string::npos) << "the runner names the keys left: " << left.err;
}

TEST(Exit, AnyOtherAnswerGoesOn) {
  // The Esc in this list is an answer, not a new question: Right*2 Esc Esc must be back in line
  // mode, and a third Esc asks again.
  for (const char* answer : {"n", "N", "Esc", "Enter", "Up", "F1", "Space", "1"}) {
    const session s = harness::run(std::string("Right*2 Esc ") + answer);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.text[0], msgline("Line mode")) << "answer " << answer;
    EXPECT_EQ(s.text[24], linelegend) << "answer " << answer;
    EXPECT_EQ(s.state, state(21, 1, 10)) << "answer " << answer;
    screen want = blank();
    cross(want, 21, 1, 2);
    EXPECT_EQ(rowsdiff(s, want), "") << "answer " << answer;
    const session more = harness::run(std::string("Right*2 Esc ") + answer + " Esc");
    EXPECT_EQ(more.text[0], msgline("Do you really want to exit? (y or n)")) << "answer " << answer << ": the loop goes on";
  }
}

// ---------------------------------------------------------------- keys that do nothing

TEST(UnboundKeys, LeaveTheScreenAsItWas) {
  // The untouched start screen is the reference for each key. It still shows the welcome message,
  // so a key that merely brought up "Line mode" would fail the text comparison.
  const session start = harness::run("");
  const char* keys[] = {"Ins",    "Del",      "ext:30",  "ext:115", "ext:13",  "ext:27",   "ext:112", "ext:84",   "ext:104", "ext:119", "ext:132", "ext:1",    "ext:15",  "a",
                        "q",      "x",        "Y",       "n",       "1",       "Tab",      "Backspace", "Space",
                        "code:1", "code:200", "code:255", "code:127"};
  for (const char* k : keys) {
    const session s = harness::run(k);
    ASSERT_EQ(s.status, 0) << k << ": " << s.err;
    EXPECT_EQ(harness::diff(s.raw, start.raw), "") << "key " << k;
    EXPECT_EQ(s.text, start.text) << "key " << k;
    EXPECT_EQ(s.state, start.state) << "key " << k;
  }
}

}  // namespace
