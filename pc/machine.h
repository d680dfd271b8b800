// The inside of the emulated PC, for the front ends and tests: display memory, registers, text record,
// keyboard ring, clock and printer sinks; what it reports is in pc/listen.h. The program itself never includes this header.
#pragma once
#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include "pc/listen.h"

namespace pc {

constexpr int SCREENW = 640;
constexpr int SCREENH = 350;
constexpr int TEXTCOLS = 80;
constexpr int TEXTROWS = 25;

// Display memory: four planes of 64 KB; bit i of a pixel's colour lives in plane i. The card reads
// and writes the four planes of an offset at once, so the four bytes of an offset lie side by side:
// vram[offset][i] is byte offset of plane i.
extern std::array<std::array<std::uint8_t, 4>, 65536> vram;
extern std::array<std::uint8_t, 4> latch;   // loaded by every display memory read
extern std::array<std::uint8_t, 8> seqreg;  // sequencer registers
extern std::array<std::uint8_t, 16> gcreg;  // graphics controller registers
extern std::uint8_t seqindex, gcindex;
// Called by the mode set after it loads the registers directly: brings their decoded state up to date.
void decoderegisters();
extern std::uint8_t videomode;              // 3 or 16

// Text-cell record: the last character written to each cell by service 9 or console output since the mode set.
extern std::array<std::array<std::uint8_t, TEXTCOLS>, TEXTROWS> textcell;
extern std::uint8_t curcol, currow;          // BIOS text cursor of page 0

// The 16 colours of the default EGA palette, 0xRRGGBB.
constexpr std::array<std::uint32_t, 16> palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Colour 0-15 of screen pixel (x, y) in mode 16; 0 in mode 3.
int pixel(int x, int y);
// The whole screen as 640 x 350 colour indexes, row by row; all 0 in mode 3. The front ends call it
// whenever they show the screen, so it reads the planes eight pixels at a time.
void screenshot(std::array<std::uint8_t, SCREENW * SCREENH>& out);
// For a front end that shows the screen again and again: brings out (a screenshot of the caller's)
// up to date, converting only the rows whose planes differ from seen, the planes as the caller's
// last call found them, which it keeps and this brings up to date too; sets those rows in changed,
// every row when the mode changed. False when no row did.
struct seenplanes {
  std::array<std::array<std::uint8_t, 4>, SCREENW * SCREENH / 8> planes{};
  int mode = -1;
};
bool screenchanges(std::array<std::uint8_t, SCREENW * SCREENH>& out, seenplanes& seen,
                   std::bitset<SCREENH>& changed);

// The 8 x 14 glyphs of code page 437, built from the console font.
extern const std::array<std::array<std::uint8_t, 14>, 256> glyphs;

// Keyboard ring: the front ends push codes, getch and kbhit pop them.
constexpr int KEYRING = 256;
bool pushkey(std::uint8_t code);            // false when the ring is full
bool pushext(std::uint8_t scan);            // 0 and the scan code, both or (ring full) neither
bool keywaiting();
void clearkeys();
// Program clock in ms; advanced by delay and idle.
extern std::uint64_t clock;

// Printer sinks: where the bytes of BIOS printers 0-2 go (appended), and a forced busy printer 0.
extern std::array<std::string, 3> lptpath;
extern bool printerbusy;
// Set by a runner repeating a recording that holds the printers' answers: the status byte the
// printer gave then to the next status or byte, false once there are no more (the host answers
// again). A byte that was taken then is handed to the sink now.
extern bool (*printerscript)(std::uint8_t& status);
// True while a printer refuses bytes because of its sink on the host (a pipe or device that is full,
// a pipe with no reader): only the world outside decides when it takes them, so a front end with a
// virtual clock lets a printer wait pass in real time then.
bool sinkwaiting();
// Folders of the printer definitions installed with the program, searched in order.
extern std::vector<std::string> printerdirs;

// The disk under the DOS file services: the host's current directory, or files held in memory (for
// tests and fuzzing, where a real folder adds nothing; printer definitions are then only looked
// for on it).
enum class drive { host, memory };
extern drive disk;
extern std::map<std::string, std::vector<std::uint8_t>> memoryfiles;  // by name, for drive::memory
void closefiles();  // every handle closed; a file being written replaces nothing
void flushprinters();  // called whenever the program looks for a key or waits, so a dump reaches its sink
void endprintouts();   // called when the program waits for a key: what each printer was given is a printout
void closeprinters();

// The whole state of the machine that a program running on it can change, for the session core,
// which keeps it where it may start the program again.
inline auto state() {
  return std::tie(vram, latch, seqreg, gcreg, seqindex, gcindex, videomode, curcol, currow, textcell, clock);
}

// Back to power-on state: mode 3, registers at their defaults, no keys, clock 0, no file open.
void reset();

}  // namespace pc
