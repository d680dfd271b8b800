// The painting tools: flood fill, freehand drawing and text entry, with their keys in both loops.
#pragma once
#include "screen/screen.h"

namespace tintora {

void fill(i16 x, i16 y, i16 color);
void drawf(i16 color);
void savedot(i16 x, i16 y);
void restoredot(i16 x, i16 y);
void dotcursor(i16 x, i16 y);
void entry();
void drawsafee(i16 x, i16 y);
void drawxe(i16 x, i16 y);
void restorexe(i16 x, i16 y);

void keyf1(mode m, pending& p);  // freehand drawing
void keyf3(mode m, pending& p);  // flood fill
void keyf4(mode m, pending& p);  // text entry

}  // namespace tintora
