// Picture files, block files and the cut-and-paste mode, with their keys in both loops.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include "loop/loop.h"

namespace tintora {

extern std::array<i16, 2300> line;  ///< colours under the cut-and-paste box, in outline path order

// The record of picture and block files: x and y 16-bit little-endian, then the colour byte.
struct pixels {
  i16 x;
  i16 y;
  std::int8_t z;
};
using record = std::array<std::uint8_t, 5>;  // one record as it lies in the file
static_assert(sizeof(std::array<record, 2>) == 10, "records lie packed, five bytes each");
constexpr i16 ENDMARK = 1000;                // x of the terminator record

// Shared file routines of picture and block files.
bool askname(const char* prompt, bool fresh);  // the name prompt (fresh: words emptied first); false on ESC
void filename(const char* ext, std::array<char, 20>& name);  // words cut after 8 characters, then ext
bool wopen(const char* name);  // starts a new file beside name; false when it cannot be created
void wword(i16 v);             // 16-bit little-endian
void wbyte(int v);
void wtext(const char* text);
void wrecord(i16 x, i16 y, i16 color);  // one pixels record
bool wclose();                 // every write checked; only then does the new file replace name
void wdone(const char* saved, const char* name);  // wclose, then the saved message or "Can't write"
void shortfile(const char* name);  // the message for a file that ends before its end record
std::FILE* ropen(const char* name);  // the file of that name in any case, for reading; null if none
pixels decode(const record& r);
bool onscreen(int x, int y);  // within the 640 x 350 screen
// Draws the records of f at screen (left + x, bottom + ydir * y) up to the terminator; false when the
// file ends before it.
bool drawrecords(std::FILE* f, int left, int bottom, int ydir);

void savefile();
void frestore();
void bsave(i16 x1, i16 y1, i16 a);
void brestore(i16 x1, i16 y1);
void block(int a);  // 0 cut, 1 paste
void drawbox(i16 x1, i16 y1, i16 j);
void savebox(i16 x1, i16 y1, i16 j);
void restorebox(i16 x1, i16 y1, i16 j);

void keyf5(pending& p);          // save picture
void keyf6(mode m, pending& p);  // load picture
void keyf7(mode m, pending& p);  // cut block
void keyf8(mode m, pending& p);  // paste block

}  // namespace tintora
