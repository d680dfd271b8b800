// Picture files, block files and the cut-and-paste mode, with their keys in both loops.
#pragma once
#include <array>
#include <tuple>
#include "files/format.h"
#include "screen/screen.h"

namespace tintora {

// Shared file routines of picture and block files.
bool askname(const char* prompt, bool fresh);  // the name prompt (fresh: words emptied first); false on ESC
void filename(const char* ext, std::array<char, 20>& name);  // words cut to a DOS name, then ext
bool wopen(const char* name);  // starts a new file that replaces name once complete; false when it cannot
void wword(i16 v);             // 16-bit little-endian
void wbyte(int v);
void wrecord(i16 x, i16 y, i16 color);  // one pixels record
bool wclose();                 // every write checked; only then does the new file replace name
void wdone(const char* saved, const char* name);  // wclose, then the saved message or "Can't write"
void shortfile(const char* name);  // the message for a file that ends before its end record
// A DOS handle on the file of that name in any case; negative when there is none that can be read,
// after "File not found", or "Can't read NAME" for one that is there, padded to width.
int ropen(const char* name, int width);
bool onscreen(int x, int y);   // within the 640 x 350 screen
// Draws the records of the open file at screen (left + x, bottom + ydir * y) up to the terminator;
// false when the file ends before it.
bool drawrecords(int handle, int left, int bottom, int ydir);

void savefile();
void frestore();
void bsave(i16 x1, i16 y1, i16 a);
void brestore(i16 x1, i16 y1);
enum blockmode { cut, paste };
void block(blockmode a);
void drawbox(i16 x1, i16 y1, i16 j);
void savebox(i16 x1, i16 y1, i16 j);
void restorebox(i16 x1, i16 y1, i16 j);

void keyf5(mode m, pending& p);  // save picture
void keyf6(mode m, pending& p);  // load picture
void keyf7(mode m, pending& p);  // cut block
void keyf8(mode m, pending& p);  // paste block

}  // namespace tintora
