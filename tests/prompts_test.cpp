// Typed input on the message line: the number prompt, the word prompt, the colour bar, the colour
// prompt and the speed prompt in both modes.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "loop/loop.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "tests/expect.h"
#include "tests/front.h"
#include "tests/harness.h"

namespace {

using namespace harness;

// The message line with X in every cell 0-78, then the prompt at (0, 0), the cursor after it.
void showprompt(const char* prompt) {
  // The X filling lets a test tell a cell the prompt blanked from one it never wrote: a blank
  // means it was wiped, an X means it was left alone. The cursor is set only after the fill, so
  // the prompt starts in cell 0 and the typed answer is echoed right behind it.
  graphics();
  fillx();
  pc::setcursor(0, 0, 0);
  pc::cprintf("%s", prompt);
}

// Collects the character codes of the first n cells of text row 0. Attributes are not read, and n
// may be at most the row's 80 cells.
std::string row0(int n) {
  std::string s;
  for (int k = 0; k < n; k++) s += static_cast<char>(pc::textcell[0][k]);
  return s;
}

// ---------------------------------------------------------------- numscan

TEST(Numscan, WorkedExamples) {
  // "Num:" fills cells 0-3, so the answer starts in cell 4. A fourth digit ends the prompt without
  // Enter, while fewer digits need Enter. Backspace leaves a blank behind: 1, 2, Backspace, Enter
  // gives 1 and "Num:1 " before the X's. A 0 in the keys starts an extended key, and its second
  // code is then judged like a typed one: 50 is the character '2', so {0, 50, 13} answers 2, while
  // 72 is 'H' and is ignored.
  const struct {
    const char* name;
    std::vector<int> keys;
    int result;
    const char* cells;  // cells 0-12 of the message line afterwards
  } cases[] = {
      {"SevenEnter", {'7', 13}, 7, "Num:7XXXXXXXX"},
      {"EnterAloneKeepsWaiting", {13, 13, '7', 13}, 7, "Num:7XXXXXXXX"},
      {"FourDigitsEndAtOnce", {'0', '0', '1', '5'}, 15, "Num:0015XXXXX"},
      {"FourNines", {'9', '9', '9', '9'}, 9999, "Num:9999XXXXX"},
      {"FourZeros", {'0', '0', '0', '0'}, 0, "Num:0000XXXXX"},
      {"BackspaceThenDigit", {'1', '2', 8, '5', 13}, 15, "Num:15XXXXXXX"},
      {"BackspaceWipesTheLastDigit", {'1', '2', 8, 13}, 1, "Num:1 XXXXXXX"},
      {"BackspaceWithNothingTypedDoesNothing", {8, '3', 13}, 3, "Num:3XXXXXXXX"},
      {"BackspacePastTheStartStops", {'1', '2', 8, 8, 8, '7', 13}, 7, "Num:7 XXXXXXX"},
      {"EscAfterDigits", {'4', '2', 27}, -1, "Num:42XXXXXXX"},
      {"EnterIgnoredAfterErasingAll", {'1', 8, 13, '4', 13}, 4, "Num:4XXXXXXXX"},
      {"EscAtOnce", {27}, -1, "Num:XXXXXXXXX"},
      {"LettersAndArrowsNotEchoed", {'a', 0, 72, 'Z', 0, 77, ' ', '-', '5', 13}, 5, "Num:5XXXXXXXX"},
      {"FunctionKeysIgnored", {0, 59, 0, 68, '8', 13}, 8, "Num:8XXXXXXXX"},
      {"ExtendedSecondCodeJudgedAsTyped", {0, 50, 13}, 2, "Num:2XXXXXXXX"},
      {"ExtendedSecondCodeEsc", {'6', 0, 27}, -1, "Num:6XXXXXXXX"},
      {"DigitsAfterBackspaceRefillTheField", {'1', '2', '3', 8, '4', '5'}, 1245, "Num:1245XXXXX"},
  };
  for (const auto& c : cases) {
    showprompt("Num:");
    harness::keys(c.keys);
    harness::keys({'9'});  // a key after the answer must be left for the caller
    // -99 is no expected result, so it cannot pass for an answer; Esc is reported as -1.
    int got = -99;
    // A prompt that misses its end takes the spare '9' as well and then finds the queue dry, which
    // throws nokeys. The queue is empty by then, so the next case can start without clearing it.
    try {
      got = tintora::numscan(3);
    } catch (const harness::nokeys&) {
      ADD_FAILURE() << c.name << ": asked for more keys";
      continue;
    }
    EXPECT_EQ(got, c.result) << c.name;
    EXPECT_EQ(row0(13), c.cells) << c.name;
    // The spare '9' must still be queued. It is cleared right afterwards, or the next case would
    // read it as its first key.
    EXPECT_TRUE(pc::keywaiting()) << c.name << ": the key after the answer was taken";
    pc::clearkeys();
    // The digit text is compared only for a number, not after Esc. Leading zeros vanish in the
    // conversion: "0015" must give 15.
    if (c.result >= 0) {
      EXPECT_EQ(std::atoi(tintora::string.data()), c.result) << c.name;
    }
  }
}

// The text keeps what the number loses: 0012 returns 12 but stays "0012". The second half reuses
// the buffer with a shorter answer, so a missing terminator would show as "1312" instead of "13".
TEST(Numscan, StringHoldsTheDigitsTyped) {
  showprompt("Num:");
  harness::keys({'0', '0', '1', '2'});
  EXPECT_EQ(tintora::numscan(3), 12);
  EXPECT_STREQ(tintora::string.data(), "0012");
  showprompt("Num:");
  harness::keys({'1', '2', 8, '3', 13});
  EXPECT_EQ(tintora::numscan(3), 13);
  EXPECT_STREQ(tintora::string.data(), "13");
}

// ---------------------------------------------------------------- wordscan

TEST(Wordscan, WorkedExamples) {
  // Long enough to fill any expected line past cell 78; the comparison below cuts each one back to
  // 79 characters.
  const std::string x(79, 'X');
  const struct {
    const char* name;
    // First byte of words before the call. With 0, Enter is ignored until something has been
    // typed; with 1, Enter is accepted at once and the 1 stays. Typing replaces the 1 and erasing
    // does not bring it back, so in ErasingThePresetOneToo the Enter after the Backspace is
    // ignored and 'q' becomes the whole name.
    char preset;
    std::vector<int> keys;
    const char* words;   // nullptr: cancelled
    std::string cells;   // cells 0-24 of the message line afterwards
  } cases[] = {
      {"Name", 0, {'a', 'B', '3', 13}, "aB3", "Name:aB3" + x},
      {"FifteenEndsAtOnce", 0, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O'},
       "ABCDEFGHIJKLMNO", "Name:ABCDEFGHIJKLMNO" + x},
      {"PunctuationAndBlanksNotTaken", 0, {'a', '.', 'b', ' ', '-', '_', '!', '/', 'c', 13}, "abc", "Name:abc" + x},
      {"UpTypesH", 0, {'a', 0, 72, 13}, "aH", "Name:aH" + x},
      {"ExtendedKeysTypeTheirScanCodes", 0,
       {0, 72, 0, 80, 0, 75, 0, 77, 0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83, 0, 65, 0, 66, 0, 67, 0, 68, 0, 59, 13},
       "HPKMGOIQRSABCD", "Name:HPKMGOIQRSABCD" + x},
      {"PresetOneEnterAtOnce", 1, {13}, "\x01", "Name:" + x},
      {"PresetOneTyped", 1, {'z', 'q', 13}, "zq", "Name:zq" + x},
      {"EnterIgnoredWhileEmpty", 0, {13, 'x', 13}, "x", "Name:x" + x},
      {"EnterIgnoredAfterErasingEverything", 0, {'a', 'b', 8, 8, 13, 'c', 13}, "c", "Name:c " + x},
      {"ErasingThePresetOneToo", 1, {'a', 8, 13, 'q', 13}, "q", "Name:q" + x},
      {"BackspaceEndsTheName", 0, {'a', 'b', 8, 13}, "a", "Name:a " + x},
      {"BackspaceAtTheStartDoesNothing", 0, {8, 'z', 13}, "z", "Name:z" + x},
      {"EscCancelsAndBlanksTheLine", 0, {'a', 'b', 27}, nullptr, std::string(71, ' ') + "XXXXXXXX"},
      {"EscAfterErasingEverything", 0, {'a', 8, 13, 27}, nullptr, std::string(71, ' ') + "XXXXXXXX"},
  };
  for (const auto& c : cases) {
    showprompt("Name:");
    // Filling with '#' removes old terminators, so the string comparison passes only if wordscan
    // ends the name itself. The preset goes in after the fill, which would overwrite it.
    tintora::words.fill('#');
    tintora::words[0] = c.preset;
    harness::keys(c.keys);
    harness::keys({'9'});
    try {
      tintora::wordscan(4);
    } catch (const harness::nokeys&) {
      ADD_FAILURE() << c.name << ": asked for more keys";
      continue;
    }
    // Three outcomes: an accepted preset is checked by its first byte alone, since '#' follows it;
    // a typed name is compared whole; a cancelled prompt must leave an empty string.
    if (c.words && c.words[0] == 1) {
      EXPECT_EQ(tintora::words[0], 1) << c.name << ": the preset is untouched";
    } else if (c.words) {
      EXPECT_STREQ(tintora::words.data(), c.words) << c.name;
    } else {
      EXPECT_EQ(tintora::words[0], 0) << c.name;
    }
    // The whole line is compared, not just the name, so a stray write further right fails too.
    // After Esc the first 71 cells are blank and the last 8 keep their X.
    EXPECT_EQ(row0(79), c.cells.substr(0, 79)) << c.name;
    EXPECT_TRUE(pc::keywaiting()) << c.name << ": the key after the answer was taken";
    pc::clearkeys();
  }
}

// ---------------------------------------------------------------- colour bar

const std::string numberrow = " 1    2    3    4    5    6    7    8    9    10    11    12    13    14    15 ";

TEST(ColourBar, NumbersAndTwoSwatchesPerColour) {
  // Numbers 1-9 take 5 cells each, 10-14 take 6 and the last takes 4: 45 + 30 + 4 = 79. The loop
  // at the end indexes the string up to 78 and relies on this length.
  ASSERT_EQ(numberrow.size(), 79u);
  pc::reset();
  tintora::setmode(16);
  // The legend is drawn first so that the bar has to cover it; any legend pixel left over would
  // differ from the expected picture.
  tintora::funcline();
  tintora::colorline();
  screen want = blank();  // rows 336-349 are compared
  write(want, 0, 24, numberrow + " ", 7);
  for (int k = 1; k <= 15; k++) {
    // A cell is 8 pixels wide, so a one-digit colour spans 40 pixels and a two-digit one 48,
    // starting at 9 * 40 = 360. The swatches sit in the cells on either side of the number: colour
    // 10 has its left one at 360, its digits at 368-383 and its right one at 384.
    const int left = k <= 9 ? 40 * (k - 1) : 360 + 48 * (k - 10);
    const int right = k <= 9 ? 40 * (k - 1) + 16 : 384 + 48 * (k - 10);
    for (int px : {left, right})
      for (int y = 338; y <= 346; y++)
        for (int x = px; x < px + 8; x++) put(want, x, y, k);
  }
  for (int y = 336; y < 350; y++)
    for (int x = 0; x < 640; x++)
      ASSERT_EQ(pc::pixel(x, y), at(want, x, y)) << "pixel (" << x << ", " << y << ")";
  for (int k = 0; k < 79; k++) EXPECT_EQ(static_cast<char>(pc::textcell[24][k]), numberrow[k]) << "cell " << k;
}

TEST(ColourBar, SwatchIsEightByNine) {
  pc::reset();
  tintora::setmode(16);
  tintora::colors(100, 200, 13);
  // The window reaches two pixels beyond the swatch to the left, right and top and three below, so
  // a swatch one pixel too large in any direction fails.
  for (int y = 198; y < 212; y++)
    for (int x = 98; x < 110; x++)
      ASSERT_EQ(pc::pixel(x, y), (x >= 100 && x < 108 && y >= 200 && y < 209) ? 13 : 0) << "pixel (" << x << ", " << y << ")";
}

// ---------------------------------------------------------------- colour prompt

TEST(ColourPrompt, ShowsTheBarAndAsksAgainUntilValid) {
  // The first Enter sets a point at (1, 1), Right moves to (11, 1), and the second Enter opens the
  // colour prompt, where the keys run out.
  const session s = harness::run("Enter Right Enter");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text[0], msgline("Enter color (Color 0 erases) "));
  EXPECT_EQ(s.text[24], numberrow + " ");
  for (int k = 1; k <= 15; k++) {
    const int left = k <= 9 ? 40 * (k - 1) : 360 + 48 * (k - 10);
    // Column left + 3 and row 342 lie well inside the left swatch, which covers 8 columns and rows
    // 338-346.
    EXPECT_EQ(s.pixel(left + 3, 342), k) << "swatch of colour " << k;
  }

  // Valid colours are 0-15. An answer ends at Enter or at its fourth digit, so "1 0 0 0 7 Enter"
  // is a refused 1000 followed by an accepted 7. A refusal changes the prompt text, and later
  // digits are echoed after the new text.
  const struct {
    const char* name;
    const char* answer;
    const char* row0;  // while waiting, or after the line
    int colour;        // of the line, -1 when none
  } cases[] = {
      {"SixteenRefused", "1 6 Enter", "Invalid color enter again or ESC ", -1},
      {"NinetyNineRefused", "9 9 Enter", "Invalid color enter again or ESC ", -1},
      {"FourDigitsRefusedAtOnce", "1 0 0 0", "Invalid color enter again or ESC ", -1},
      {"EnterAloneKeepsWaiting", "Enter", "Enter color (Color 0 erases) ", -1},
      {"BackspaceWipesTheDigit", "1 Backspace", "Enter color (Color 0 erases) ", -1},
      {"BackspaceWipesTheDigitAfterRefusal", "1 6 Enter 3 Backspace", "Invalid color enter again or ESC ", -1},
      {"DigitsEchoedAfterThePrompt", "1 2", "Enter color (Color 0 erases) 12", -1},
      {"DigitsEchoedAfterTheRefusal", "1 6 Enter 1 2", "Invalid color enter again or ESC 12", -1},
      {"Fifteen", "1 5 Enter", "Line mode", 15},
      {"FourDigitsTwelve", "0 0 1 2", "Line mode", 12},
      {"AfterRefusals", "1 6 Enter 9 9 Enter 1 0 0 0 7 Enter", "Line mode", 7},
      {"ZeroErases", "0 Enter", "Line mode", 0},
      {"Esc", "Esc", "Line Cancelled", -1},
      {"EscAfterRefusal", "1 6 Enter Esc", "Line Cancelled", -1},
  };
  for (const auto& c : cases) {
    const session r = harness::run(std::string("Enter Right Enter ") + c.answer);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.text[0], msgline(c.row0)) << c.name;
    // Separates finished prompts from those still waiting. A cancelled line must leave its points
    // black, which is also what colour 0 gives.
    if (c.colour >= 0 || std::string(c.row0) == "Line Cancelled") {
      EXPECT_EQ(r.text[24], linelegend)
          << c.name << ": the legend is back";
      // The line runs x = 1 to 10 along y = 1; the crosshair at (11, 1) covers x = 6 to 15.
      for (int x = 1; x <= 5; x++)
        EXPECT_EQ(r.pixel(sx(x), sy(1)), c.colour < 0 ? 0 : c.colour) << c.name << ": line point x " << x;
    } else {
      EXPECT_EQ(r.text[24], numberrow + " ") << c.name << ": the bar stays while the prompt waits";
    }
  }
}

// ---------------------------------------------------------------- speed prompt

TEST(SpeedPrompt, TakesOneToHundredAndKeepsTheOldSpeedOnEsc) {
  // t is the speed in force at the end. Without an accepted answer it stays at the starting 10, or
  // at the last one set: "s 5 Enter s 2 Esc" drops the 2 and keeps 5. Four digits need no Enter,
  // so 0100 is taken at once, and 9999 is refused before the 3 is typed.
  const struct {
    const char* name;
    const char* keys;
    int t;
  } cases[] = {
      {"Four", "s 4 Enter", 4},
      {"CapitalS", "S 4 Enter", 4},
      {"Hundred", "s 1 0 0 Enter", 100},
      {"HundredInFourDigits", "s 0 1 0 0", 100},
      {"One", "s 1 Enter", 1},
      {"ZeroRefused", "s 0 Enter 5 Enter", 5},
      {"HundredOneRefused", "s 1 0 1 Enter 7 Enter", 7},
      {"FourNinesRefused", "s 9 9 9 9 3 Enter", 3},
      {"EnterAloneIgnored", "s Enter 3 Enter", 3},
      {"Esc", "s Esc", 10},
      {"EscAfterRefusal", "s 0 Enter Esc", 10},
      {"EscAfterTwoRefusals", "s 1 0 1 Enter 0 Enter Esc", 10},
      {"EscKeepsTheLastSpeedSet", "s 5 Enter s 2 Esc", 5},
  };
  for (const auto& c : cases) {
    // The extra Right proves both that the prompt is over and that the speed is used: from x = 1,
    // speed 4 must give x = 5. If the prompt were still waiting, it would take the key and the
    // cursor would not move.
    const session s = harness::run(std::string(c.keys) + " Right");
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.state, state(1 + c.t, 1, c.t)) << c.name << ": the next move steps by the speed";
    EXPECT_EQ(s.text[0], msgline("Line mode")) << c.name;
  }
  const session asked = harness::run("s");
  EXPECT_EQ(asked.text[0], msgline("Enter cursor speed (1-100) "));
  const struct {
    const char* keys;
    const char* row0;
  } echoes[] = {
      {"s 4 2", "Enter cursor speed (1-100) 42"},
      {"s 4 2 Backspace", "Enter cursor speed (1-100) 4"},
      {"s 4 Backspace", "Enter cursor speed (1-100) "},
      {"s 0 Enter 7 1", "Invalid speed enter again or ESC 71"},
      {"s 0 Enter 7 Backspace", "Invalid speed enter again or ESC "},
  };
  // These sessions stop in mid-prompt, so the line still shows the prompt or the refusal with the
  // digits not yet erased.
  for (const auto& e : echoes) {
    const session r = harness::run(e.keys);
    EXPECT_EQ(r.text[0], msgline(e.row0)) << e.keys;
  }
  // One value below the range, one above it, and one refused on its fourth digit without Enter.
  for (const char* refused : {"s 0 Enter", "s 1 0 1 Enter", "s 9 9 9 9"}) {
    const session r = harness::run(refused);
    EXPECT_EQ(r.text[0], msgline("Invalid speed enter again or ESC ")) << refused;
  }
}

TEST(SpeedPrompt, LeavesCrosshairMarkerLegendAndPendingPoint) {
  // Each mode is tried with and without a first point set. Two moves at speed 10 lead from 1 to
  // 21. The next Enter tells the two apart: with no point pending it sets one at 21 1, with one
  // pending it asks for the colour.
  const struct {
    const char* name;
    const char* before;
    const char* row0;
    char letter;
    const char* next;  // what the next Enter shows
  } cases[] = {
      {"LineIdle", "Right*2", "Line mode", 'L', "Plot first point at 21 1"},
      {"LinePending", "Enter Right*2", "Plot first point at 1 1", 'L', "Enter color (Color 0 erases) "},
      {"CircleIdle", "F2 Right*2", "Circle mode", 'C', "Plot first point at 21 1"},
      {"CirclePending", "F2 Enter Right*2", "Plot first point at 1 1", 'C', "Enter color (Color 0 erases) "},
  };
  for (const auto& c : cases) {
    // The same keys without the speed change serve as the reference, so the legend and picture
    // need no expected values of their own.
    const session before = harness::run(c.before);
    const session s = harness::run(std::string(c.before) + " s 7 Enter");
    ASSERT_EQ(s.status, 0) << c.name << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.row0, c.letter)) << c.name;
    EXPECT_EQ(s.text[24], before.text[24]) << c.name << ": the legend";
    EXPECT_EQ(s.state, state(21, 1, 7)) << c.name;
    // The message line is left out here because its text was compared above.
    EXPECT_EQ(lowerdiff(before, s), "") << c.name << ": picture and legend rows (from row 14)";
    const session next = harness::run(std::string(c.before) + " s 7 Enter Enter");
    EXPECT_EQ(next.text[0], msgline(c.next, c.letter)) << c.name;
  }
}

}  // namespace
