// The two command loops with their bindings: main with the line-mode loop, circle mode, the line and
// circle tools' Enter and ESC, the crosshair moves, and the key table both loops share.
#pragma once
#include "screen/screen.h"

namespace tintora {

int main();     // the program: title, drawing screen, line-mode loop until exit; ends in text mode
void circles(); // circle mode, until ESC or F2 with no centre pending

// The line and circle tools' shared steps.
void firstpoint(pending& p);  // first Enter in either loop: marker at the crosshair
void lineto(pending& p);      // second Enter in line mode: the colour, then the line
void cancelpoint(mode m, pending& p, int width);  // ESC with a point pending, or at its colour prompt
i16 endcolor(mode m, pending& p, int width);  // second Enter: the colour, or -1 after cancelpoint

void clearscreen(mode m, pending& p);       // F10 and its question
bool move(int key);                         // one crosshair move by t; false when key is no move
bool command(mode m, int key, pending& p);  // the bindings both loops share; false when key has none

}  // namespace tintora
