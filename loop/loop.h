// The two command loops, the crosshair with its save buffers, the command bracket, and the line and
// circle tools.
#pragma once
#include <array>
#include "screen/screen.h"

namespace tintora {

extern i16 row;                   ///< HORIZONTAL plane coordinate of the crosshair, -315..315 (the name is historic)
extern i16 column;                ///< VERTICAL plane coordinate of the crosshair, -215..220
extern std::array<i16, 25> safe;    ///< colours under the 20 crosshair positions; entries 20-24 unused
extern std::array<i16, 25> safety;  ///< colours under the first-point marker, same layout

// A loop's pending point: the first Enter of a line, or the centre of a circle.
struct pending {
  int s = 0;   ///< 1 while a point is pending
  i16 x1 = 0;  ///< row (plane x) at the first Enter
  i16 y1 = 0;  ///< column (plane y) at the first Enter
};

int main();     // the program: title, drawing screen, line-mode loop until exit; ends in text mode
void circles(); // circle mode, until ESC or F2 with no centre pending

// Overlays in plane coordinates: n positions around (x, y), given by at, saved into a buffer, drawn in
// the overlay colour chosen from the pixel at (x, y), and put back from the buffer.
using positions = void (*)(int k, i16 x, i16 y, i16& px, i16& py);
i16 xcolor(i16 under);  // overlay colour over a pixel: red over green and cyan shades, else green
void overlaysave(std::array<i16, 25>& buffer, positions at, int n, i16 x, i16 y);
void overlayrestore(const std::array<i16, 25>& buffer, positions at, int n, i16 x, i16 y);
void overlaydraw(positions at, int n, i16 x, i16 y);

// Crosshair: 20 positions, the horizontal arm x-5..x+4 then the vertical arm y-5..y+4.
void drawx(i16 x, i16 y);
void drawsafe(i16 x, i16 y);
void restorex(i16 x, i16 y);
void drawsafety(i16 x, i16 y);
void restorety(i16 x, i16 y);
void crosshair();  // put-back steps 4 and 5: drawsafe, drawx at the cursor

// Command bracket and the shared messages of both loops.
void takedown(pending& p);  // crosshair, then marker, come off the screen; no point pending after it
void restmsg(mode m, int width);          // "Line mode" or "Circle mode" padded to width
void pointmsg(i16 x, i16 y);              // "Plot first point at %d %d", 71 before formatting
void resting(mode m, const pending& p, int width);  // pointmsg when pending, else restmsg
bool move(int key);                       // one crosshair move by t; false when key is no move
void step(i16& v, int d, int low, int high);  // v + d, undone (not cut) when it passes low..high

// Line and circle tools.
void firstpoint(pending& p);  // first Enter in either loop: marker at the crosshair
void cancelpoint(mode m, pending& p, int width);  // ESC with a point pending, or at its colour prompt
i16 endcolor(mode m, pending& p, int width);  // second Enter: the colour, or -1 after cancelpoint
void clearscreen(mode m, pending& p);   // F10 and its question
void drawline(i16 x1, i16 y1, i16 x2, i16 y2, i16 color);
void drawoval(i16 x1, i16 y1, i16 b, i16 color);
bool command(mode m, int key, pending& p);  // the bindings both loops share; false when key has none

}  // namespace tintora
