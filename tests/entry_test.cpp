// Text entry (F4): the entry mark under one text cell, characters written opaque or combined with the
// picture, the mark's own keys, and the way back to the command loop.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "pc/machine.h"
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

namespace {

bool lit(unsigned char ch, int r, int b) { return pc::glyphs[ch][r] & (0x80 >> b); }

// One cell combined with the screen: the glyph's pixels XORed with the colour, the others kept.
void xorcell(screen& s, int column, int row, unsigned char ch, int colour) {
  for (int r = 0; r < 14; r++)
    for (int b = 0; b < 8; b++)
      if (lit(ch, r, b)) put(s, 8 * column + b, 14 * row + r, at(s, 8 * column + b, 14 * row + r) ^ colour);
}

// The entry mark of cell (c, r): the pixel row just below the cell, red over green and cyan.
void mark(screen& s, int c, int r) {
  const int colour = overlaycolour(at(s, 8 * c, 14 * (r + 1)));
  for (int i = 0; i < 8; i++) put(s, 8 * c + i, 14 * (r + 1), colour);
}

const char hint[] = "Use the arrow keys to position the cursor, type any text characters, and Enter  ";

}  // namespace

// The answer to the question picks the writing mode: "y" and "Y" combine the character with the
// picture, every other key (ESC, Enter and extended keys included) writes the whole cell; an extended
// key answered there leaves no code behind to be typed.
TEST(Entry, WritingModeFromTheAnswer) {
  struct {
    const char* answer;
    bool keep;
  } cases[] = {{"y", true},      {"Y", true},      {"n", false},    {"N", false},   {"Enter", false},
               {"Esc", false},   {"Up", false},    {"Right", false}, {"F1", false},  {"Del", false},
               {"a", false},     {"Space", false}, {"1", false}};
  for (const auto& c : cases) {
    const std::string keys = std::string("F3 9 Enter F4 12 Enter ") + c.answer + " A Esc";
    const session s = checked(keys);
    screen want = drawingscreen(padded("Line Mode", 71), false);
    frame(want, 9);
    if (c.keep)
      xorcell(want, 40, 12, 'A', 12);
    else
      cell(want, 40, 12, 'A', 12);
    crosshair(want, 1, 1);
    EXPECT_EQ(diff(s.raw, want), "") << keys << " (actual and expected)";
    EXPECT_EQ(s.text[0], padded("Line Mode", 79) + "L") << keys;
    EXPECT_EQ(s.text[24], linelegend) << keys;
    EXPECT_EQ(s.text[12], padded(std::string(40, ' ') + "A", 80)) << keys;
  }
}

// At the first key of the loop: the mark under the starting cell, "Entry mode", the letter E and the
// hint in yellow over the legend line; the crosshair is down.
TEST(Entry, ScreenWhileTyping) {
  struct {
    const char* before;
    const char* moves;
    int background, c, r;
  } cases[] = {{"", "", 0, 40, 12}, {"F3 10 Enter", "", 10, 40, 12}, {"", "PgDn", 0, 40, 23},
               {"F3 3 Enter", "PgUp Home", 3, 0, 1}, {"F3 9 Enter", "End Down", 9, 79, 13}};
  for (const auto& c : cases) {
    const std::string dir = freshdir();
    const std::string keys = std::string(c.before) + " F4 12 Enter n " + c.moves + " snap:" + dir + "/typing Esc";
    checked(keys, dir);
    const std::string raw = readfile(dir + "/typing.raw");
    ASSERT_EQ(raw.size(), 640u * 350u) << keys;
    screen want(640 * 350, 0);
    write(want, 0, 0, "Entry mode", 7);
    write(want, 79, 0, "E", 7);
    frame(want, c.background);
    write(want, 0, 24, hint, 14);
    mark(want, c.c, c.r);
    EXPECT_EQ(diff(screen(raw.begin(), raw.end()), want), "") << keys << " (actual and expected)";
    const std::string text = readfile(dir + "/typing.txt");
    EXPECT_EQ(text.substr(0, 80), padded("Entry mode", 79) + "E") << keys;
    EXPECT_EQ(text.substr(24 * 81, 80), hint) << keys;
  }
}

// The starting cell is the one under the crosshair's centre, from the crosshair's limits inwards.
TEST(Entry, StartingCellFromTheCrosshair) {
  struct {
    const char* moves;
    int c, r;
  } cases[] = {{"", 40, 12},
               {"Up*21 s 9 Enter Up", 40, 1},
               {"Up*21", 40, 1},
               {"s 8 Enter Down*27", 40, 23},
               {"s 5 Enter Down*43", 40, 23},
               {"s 4 Enter Left*79", 0, 12},
               {"Left*31", 1, 12},
               {"Right*31 s 4 Enter Right", 79, 12},
               {"s 4 Enter Left*79 s 3 Enter Up*73", 0, 1},
               {"Right*31 s 4 Enter Right s 8 Enter Down*27", 79, 23}};
  for (const auto& c : cases) {
    const std::string keys = std::string(c.moves) + " F4 12 Enter n X Esc";
    const session s = checked(keys);
    for (int r = 1; r <= 23; r++)
      EXPECT_EQ(s.text[r], r == c.r ? padded(std::string(c.c, ' ') + "X", 80) : std::string(80, ' '))
          << keys << ": text row " << r;
  }
}

// The mark's keys: Home, End, PgUp and PgDn jump to the ends of the row and column, arrows stop at
// columns 0 and 79 and rows 1 and 23, Tab moves five columns up to column 79, Enter starts the next
// row, column 79 keeps being overwritten, and other keys write nothing.
TEST(Entry, KeysOfTheMark) {
  struct written {
    int c, r;
    char ch;
  };
  struct {
    const char* keys;
    std::vector<written> cells;
  } cases[] = {
      {"X", {{40, 12, 'X'}}},
      {"Home X", {{0, 12, 'X'}}},
      {"End X", {{79, 12, 'X'}}},
      {"PgUp X", {{40, 1, 'X'}}},
      {"PgDn X", {{40, 23, 'X'}}},
      {"Up X", {{40, 11, 'X'}}},
      {"Down X", {{40, 13, 'X'}}},
      {"Left X", {{39, 12, 'X'}}},
      {"Right X", {{41, 12, 'X'}}},
      {"Up*20 X", {{40, 1, 'X'}}},
      {"Down*20 X", {{40, 23, 'X'}}},
      {"Left*50 X", {{0, 12, 'X'}}},
      {"Right*50 X", {{79, 12, 'X'}}},
      {"Down Home Up X", {{0, 12, 'X'}}},
      {"Tab X", {{45, 12, 'X'}}},
      {"End Left*5 Tab X", {{79, 12, 'X'}}},
      {"End Left*4 Tab X", {{75, 12, 'X'}}},
      {"End Left Tab X", {{78, 12, 'X'}}},
      {"End Tab X", {{79, 12, 'X'}}},
      {"Home Tab*20 X", {{75, 12, 'X'}}},
      {"Enter X", {{0, 13, 'X'}}},
      {"A Enter B", {{40, 12, 'A'}, {0, 13, 'B'}}},
      {"PgDn Enter X", {{0, 23, 'X'}}},
      {"PgDn Right*3 Enter Enter X", {{0, 23, 'X'}}},
      {"End A B C", {{79, 12, 'C'}}},
      {"Right*36 \"ABCDEFGHIJ\"", {{76, 12, 'A'}, {77, 12, 'B'}, {78, 12, 'C'}, {79, 12, 'J'}}},
      {"F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 Ins Del ext:30 X", {{40, 12, 'X'}}},
      {"~ code:127 code:1 code:200 code:10 X", {{40, 12, 'X'}}},
      {"} ! Space X", {{40, 12, '}'}, {41, 12, '!'}, {43, 12, 'X'}}},
      {"A B Backspace Backspace C", {{40, 12, 'C'}}},
      {"Home A Backspace Backspace B", {{0, 12, 'B'}}},
  };
  for (const auto& c : cases) {
    const std::string keys = std::string("F4 12 Enter n ") + c.keys + " Esc";
    const session s = checked(keys);
    std::vector<std::string> want(24, std::string(80, ' '));
    for (const written& w : c.cells) want[w.r][w.c] = w.ch;
    for (int r = 1; r <= 23; r++) EXPECT_EQ(s.text[r], want[r]) << "after " << c.keys << ": text row " << r;
  }
}

// Backspace steps back and clears the cell: with a space in opaque mode, with a solid block in the
// colour of the pixel below the cell's left edge in keep-background mode.
TEST(Entry, Backspace) {
  // A line in yellow along pixel row 182, from column 320 to 339, under cells 40 to 42 of row 12.
  const std::string line = "s 1 Enter Down*10 Enter s 20 Enter Right Enter 14 Enter Left s 1 Enter Up*10 ";
  struct {
    const char* before;
    int background;
    bool underline;
    const char* answer;
    int block;  // the colour cell 41 takes, -1 for a plain space
  } cases[] = {{"F3 9 Enter ", 9, false, "n", -1}, {"F3 9 Enter ", 9, false, "y", 9},
               {"", 0, true, "n", -1},           {"", 0, true, "y", 14},
               {"", 0, false, "y", 0}};
  for (const auto& c : cases) {
    const std::string keys = std::string(c.before) + (c.underline ? line : "") + "F4 12 Enter " + c.answer + " A B Backspace Esc";
    const session s = checked(keys);
    screen want = drawingscreen(padded("Line Mode", 71), false);
    frame(want, c.background);
    if (c.underline)
      for (int px = 320; px <= 339; px++) put(want, px, 182, 14);
    if (c.block < 0) {
      cell(want, 40, 12, 'A', 12);
      cell(want, 41, 12, ' ', 0);
    } else {
      xorcell(want, 40, 12, 'A', 12);
      cell(want, 41, 12, 219, c.block);
    }
    crosshair(want, 1, 1);
    EXPECT_EQ(diff(s.raw, want), "") << keys << " (actual and expected)";
    EXPECT_EQ(s.text[12], padded(std::string(40, ' ') + (c.block < 0 ? "A " : "A?"), 80)) << keys;
  }
  // In column 0 Backspace clears the cell and stays.
  const session first = checked("F3 9 Enter F4 12 Enter n Home A Backspace Backspace Esc");
  screen want = drawingscreen(padded("Line Mode", 71), false);
  frame(want, 9);
  cell(want, 0, 12, ' ', 0);
  crosshair(want, 1, 1);
  EXPECT_EQ(diff(first.raw, want), "") << "Backspace twice in column 0 (actual and expected)";
}

// In keep-background mode the same character typed twice into one cell in one colour leaves the cell
// as it was, and colour 0 changes nothing; in opaque mode colour 0 blanks the cell.
TEST(Entry, KeepBackgroundTypedTwiceRestoresTheCell) {
  // Filled in light blue with a yellow line from (1, 1) to (6, 6) across cell (40, 12), where text entry
  // starts; the crosshair goes below the picture at the end.
  const std::string picture = "F3 9 Enter Enter s 5 Enter PgUp Enter 14 Enter ";
  const std::string away = " s 100 Enter Down Down";
  const session plain = checked(picture + "F4 12 Enter y Esc" + away);
  for (int colour : {12, 9, 14, 1, 15, 0}) {
    const std::string c = std::to_string(colour);
    const session twice = checked(picture + "F4 " + c + " Enter y A Left A Esc" + away);
    EXPECT_EQ(diff(twice.raw, plain.raw), "") << "colour " << colour << ", typed twice (actual and expected)";
    const session once = checked(picture + "F4 " + c + " Enter y A Esc" + away);
    screen want = plain.raw;
    xorcell(want, 40, 12, 'A', colour);
    EXPECT_EQ(diff(once.raw, want), "") << "colour " << colour << ", typed once (actual and expected)";
  }
  const session blanked = checked(picture + "F4 0 Enter n A Esc" + away);
  screen want = plain.raw;
  cell(want, 40, 12, 'A', 0);
  EXPECT_EQ(diff(blanked.raw, want), "") << "colour 0, opaque (actual and expected)";
}

// The mark is put back before anything is written, also when it lies over typed text.
TEST(Entry, MarkLeavesNothingBehind) {
  struct {
    const char* answer;
    bool keep;
  } cases[] = {{"n", false}, {"y", true}};
  for (const auto& c : cases) {
    const std::string keys = std::string("F3 10 Enter F4 12 Enter ") + c.answer + " Down A Up Left B Down Down Up*3 Tab Esc";
    const session s = checked(keys);
    screen want = drawingscreen(padded("Line Mode", 71), false);
    frame(want, 10);
    if (c.keep) {
      xorcell(want, 40, 13, 'A', 12);
      xorcell(want, 40, 12, 'B', 12);
    } else {
      cell(want, 40, 13, 'A', 12);
      cell(want, 40, 12, 'B', 12);
    }
    crosshair(want, 1, 1);
    EXPECT_EQ(diff(s.raw, want), "") << keys << " (actual and expected)";
  }
}

// ESC at either colour prompt ends text entry at once: no question, nothing written, and the command
// loop takes the next key; a pending point is dropped with its marker.
TEST(Entry, EscapeAtTheColourPrompt) {
  struct {
    const char* keys;
    int background, x;
  } cases[] = {{"F4 Esc", 0, 1},         {"F4 Esc y", 0, 1},           {"F4 16 Enter Esc", 0, 1},
               {"F4 1 Esc", 0, 1},       {"F3 9 Enter F4 Esc", 9, 1},  {"Enter Right F4 Esc", 0, 11},
               {"Enter F4 Esc", 0, 1}};
  for (const auto& c : cases) {
    const session s = checked(c.keys);
    screen want = drawingscreen(padded("Line Mode", 71), false);
    frame(want, c.background);
    crosshair(want, c.x, 1);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
    EXPECT_EQ(s.text[0], padded("Line Mode", 79) + "L") << c.keys;
    const session next = checked(std::string(c.keys) + " Enter");
    const std::string plot = "Plot first point at " + std::to_string(c.x) + " 1 ";
    EXPECT_EQ(next.text[0].substr(0, plot.size()), plot) << c.keys;
  }
  const session again = checked("F4 16 Enter");
  EXPECT_EQ(again.text[0].substr(0, 33), "Invalid color enter again or ESC ");
  EXPECT_EQ(again.text[0][79], 'E');
  const session taken = checked("F4 16 Enter 12 Enter n X Esc");
  EXPECT_EQ(taken.text[12], padded(std::string(40, ' ') + "X", 80));
}

// At the colour prompt and at the question the mark is up, the crosshair down, the letter E stands in
// the last cell of the message line, and the colour bar stays on the legend line until the hint.
TEST(Entry, ColourBarUntilTheHint) {
  const std::string bar = " 1    2    3    4    5    6    7    8    9    10    11    12    13    14    15 ";
  struct {
    const char* keys;
    const char* message;
  } cases[] = {{"F4", "Enter color (Color 0 erases) "},
               {"F4 12 Enter", "Would you like to leave the background colors? (y, n) "},
               {"Enter Right F4 16 Enter", "Invalid color enter again or ESC "}};
  for (const auto& c : cases) {
    const session s = checked(c.keys);
    screen want(640 * 350, 0);
    write(want, 0, 0, c.message, 7);
    write(want, 79, 0, "E", 7);
    write(want, 0, 24, bar, 7);
    for (int k = 1; k <= 15; k++) {
      const int left = k <= 9 ? 40 * (k - 1) : 360 + 48 * (k - 10);
      const int right = k <= 9 ? 40 * (k - 1) + 16 : 384 + 48 * (k - 10);
      for (int py = 338; py <= 346; py++)
        for (int i = 0; i < 8; i++) {
          put(want, left + i, py, k);
          put(want, right + i, py, k);
        }
    }
    mark(want, c.keys[1] == 'n' ? 41 : 40, 12);
    EXPECT_EQ(diff(s.raw, want), "") << c.keys << " (actual and expected)";
    EXPECT_EQ(s.text[0], padded(c.message, 79) + "E") << c.keys;
    EXPECT_EQ(s.text[24], bar + " ") << c.keys;
  }
}

// In circle mode the circle legend, "Circle mode" and the letter C come back.
TEST(Entry, CircleModeComesBack) {
  const session s = checked("F2 Enter Right F4 12 Enter n A Esc");
  screen want = drawingscreen(padded("Circle mode", 71), true);
  cell(want, 41, 12, 'A', 12);
  crosshair(want, 11, 1);
  EXPECT_EQ(diff(s.raw, want), "") << "(actual and expected)";
  EXPECT_EQ(s.text[0], padded("Circle mode", 79) + "C");
  const session back = checked("F2 Enter Right F4 12 Enter n A Esc Esc");
  EXPECT_EQ(back.text[0], padded("Line Mode", 79) + "L");
}
