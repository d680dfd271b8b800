// The title page: the banner of block letters cycling through colours 9-15, the credits, the usage
// hints and the prompt, until the first key.
#include "pc/keyboard.h"
#include "pc/timer.h"
#include "screen/screen.h"
#include "title/title.h"

namespace tintora {

namespace {

// Pairs of text column and text row + 4, ended by a pair with column 0: the letters of "Tintora".
constexpr std::array<unsigned char, 1000> banner = {
    16, 5, 17, 5, 18, 5, 19, 5, 20, 5, 21, 5, 22, 5, 23, 5, 24, 5, 25, 5,
    27, 5, 28, 5, 29, 5, 40, 5, 41, 5, 42, 5, 17, 6, 18, 6, 19, 6, 20, 6,
    21, 6, 22, 6, 23, 6, 24, 6, 31, 6, 32, 6, 33, 6, 34, 6, 35, 6, 36, 6,
    39, 6, 40, 6, 41, 6, 42, 6, 43, 6, 44, 6, 47, 6, 48, 6, 49, 6, 50, 6,
    51, 6, 54, 6, 55, 6, 56, 6, 58, 6, 59, 6, 62, 6, 63, 6, 64, 6, 65, 6,
    66, 6, 19, 7, 20, 7, 21, 7, 22, 7, 27, 7, 28, 7, 29, 7, 31, 7, 32, 7,
    33, 7, 36, 7, 37, 7, 40, 7, 41, 7, 42, 7, 46, 7, 47, 7, 48, 7, 51, 7,
    52, 7, 54, 7, 55, 7, 56, 7, 57, 7, 58, 7, 59, 7, 66, 7, 67, 7, 19, 8,
    20, 8, 21, 8, 22, 8, 27, 8, 28, 8, 29, 8, 31, 8, 32, 8, 33, 8, 36, 8,
    37, 8, 40, 8, 41, 8, 42, 8, 46, 8, 47, 8, 48, 8, 51, 8, 52, 8, 54, 8,
    55, 8, 56, 8, 63, 8, 64, 8, 65, 8, 66, 8, 67, 8, 19, 9, 20, 9, 21, 9,
    22, 9, 27, 9, 28, 9, 29, 9, 31, 9, 32, 9, 33, 9, 36, 9, 37, 9, 40, 9,
    41, 9, 42, 9, 46, 9, 47, 9, 48, 9, 51, 9, 52, 9, 54, 9, 55, 9, 56, 9,
    61, 9, 62, 9, 63, 9, 66, 9, 67, 9, 19, 10, 20, 10, 21, 10, 22, 10, 27, 10,
    28, 10, 29, 10, 31, 10, 32, 10, 33, 10, 36, 10, 37, 10, 41, 10, 42, 10, 43, 10,
    44, 10, 47, 10, 48, 10, 49, 10, 50, 10, 51, 10, 54, 10, 55, 10, 56, 10, 62, 10,
    63, 10, 64, 10, 65, 10, 66, 10, 67, 10,
    0,  0};

struct titleline {
  i16 row, column, color;
  const char* text;
};

constexpr std::array<titleline, 12> page = {{
    {8, 39, 7, "is"},
    {9, 32, 7, "a keyboard-driven"},
    {10, 34, 7, "paint program"},
    {11, 31, 7, "for EGA, version 1.0"},
    {14, 20, 10, "Use arrow keys to move the cursor"},
    {15, 20, 10, "Home, End, Pg Up, Pg Dn, move diagonally"},
    {16, 20, 10, "s key sets cursor speed"},
    {17, 20, 10, "p key sets printer port"},
    {18, 20, 10, "Pressing Enter plots the ends of lines"},
    {20, 3, 12, "Tintora draws lines, circles, freehand strokes, fills and text in 16 colours"},
    {21, 3, 12, "F1-F10 run the commands on the bottom line; ESC asks before leaving"},
    {24, 27, 14, "Press any key to continue"},
}};

}  // namespace

void title() {
  std::array<unsigned char, 1000> cu = banner;
  setmode(16);
  for (const titleline& l : page)
    for (i16 k = 0; l.text[k]; k++) {
      cursor(static_cast<i16>(l.column + k), l.row);
      writechar(static_cast<unsigned char>(l.text[k]), l.color);
    }
  int color = 9;
  while (!pc::kbhit()) {
    if (color > 15) color = 9;
    for (int i = 0; i + 1 < static_cast<int>(cu.size()) && cu[i] != 0; i += 2) {
      cursor(cu[i], static_cast<i16>(cu[i + 1] - 4));
      writechar(178, static_cast<i16>(color));
    }
    color++;
    pc::delay(150);  // a timed pause in place of the old busy count of 30,000
  }
  if (pc::getch() == 0) pc::getch();  // an extended key is read whole and goes nowhere
  setmode(3);
}

}  // namespace tintora
