// What the tests expect to see, built the way the program draws it: screens with their text cells,
// legends, crosshairs and fills, and the message line; and the checks of the program's own screen
// when its routines run in this process.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "tests/harness.h"

namespace harness {

// The legend lines of line mode and of circle mode, as the text record shows them.
inline constexpr char linelegend[] = "F1-Draw F2-Crcl F3-Fill F4-Text F5-Save F6-Load F7-Cut F8-Paste F9-Prnt F10-Cls ";
inline constexpr char circlelegend[] = "F1-Draw F2-Line F3-Fill F4-Text F5-Save F6-Load F7-Cut F8-Paste F9-Prnt F10-Cls ";

// The message line as the text-cell record shows it: the message, blanks, and the mode letter.
std::string msgline(const std::string& msg, char letter = 'L');
// The text with blanks after it up to the width.
std::string padded(const std::string& text, std::size_t width);

// A black screen.
screen blank();
// Sets a screen pixel; one off the screen is left out.
void put(screen& s, int px, int py, int colour);
// The colour of a screen pixel.
int at(const screen& s, int px, int py);
// Sets the screen pixel of plane point (x, y).
void plot(screen& s, int x, int y, int colour);
// The crosshair's twenty pixels at plane (x, y) in the colour; plane x -320 is screen column -1 and shows nothing.
void cross(screen& s, int x, int y, int colour);
// The colour of the crosshair, a marker or the dot cursor over a pixel: red over green and cyan shades, else green.
int overlaycolour(int under);
// The crosshair centred on plane (x, y) in its colour over the centre.
void crosshair(screen& s, int x, int y);
// The frame a fill of an empty screen leaves: rows -213 ... 218 and columns -313 ... 313 painted.
void frame(screen& s, int colour);
// A picture of pseudo-random colours over rows 15-335; with nonblack every pixel is coloured.
screen busy(std::uint32_t seed, bool nonblack = false);

// One opaque text cell: the glyph in the colour on black.
void cell(screen& s, int column, int row, unsigned char ch, int colour);
// Opaque cells of the text from (column, row) on.
void write(screen& s, int column, int row, const std::string& text, int colour);
// The colour of each legend character: key names in their own colours, the rest light grey.
std::vector<int> legendcolours(const std::string& text);
// The legend line of line mode or of circle mode.
void legend(screen& s, bool circle);
// The drawing screen with nothing drawn: the message, the mode letter and the legend.
screen drawingscreen(const std::string& message, bool circle);
// The drawing screen of the start, as the command loop first shows it, the crosshair at (1, 1).
screen startscreen();

// Resets the PC and sets the program's graphics mode, for a routine run in this process.
void graphics();
// An X in cells 0-78 of the message line, the cursor left where it was.
void fillx();
// First pixel of cell (column, row) that differs from the glyph ch drawn in fg over bg, as text.
std::string celldiff(int column, int row, int ch, int fg, int bg = 0);

// A pixel the program set: each pixel write ends with 0xFF under the colour's map mask.
struct plotted {
  int x, y, colour;
};
// The pixels that draw sets, in the order it sets them.
std::vector<plotted> plotsof(const std::function<void()>& draw);

}  // namespace harness
