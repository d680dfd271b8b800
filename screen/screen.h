// The screen: pixels in plane and screen coordinates, video mode, text cells, the message line
// with its mode letter, the legends, the typed prompts of the message line, the drawing primitives
// (lines and circles), and the overlays with the command bracket that every command uses.
#pragma once
#include <array>
#include <cstdint>
#include <tuple>
#include "pc/keyboard.h"

namespace tintora {

using i16 = std::int16_t;

// Typed input of the message line.
extern std::array<char, 5> string;  ///< digits typed into numscan (at most 4) and their terminating zero
extern std::array<char, 20> words;  ///< name typed into wordscan (at most 15); words[0] == 0 means cancelled
extern i16 t;                       ///< cursor speed: plane units per crosshair move, 1-100, starts at 10

enum mode : int { linemode = 0, circlemode = 1 };  // which command loop is running

// The picture area, which picture files keep and the dumps print: screen rows 15-335 of all 640
// columns, between the message line (rows 0-13) and the legend line (rows 336-349). Row 14 has never
// been kept.
constexpr int TOPROW = 15;
constexpr int BOTTOMROW = 335;
constexpr int PICTUREW = 640;
// The whole screen of mode 16, whose pixels the overlay query counts row by row from the top left.
constexpr int SCREENW = 640;
constexpr int SCREENH = 350;

// Plane to screen: px = x + 319, py = 175 - (16-bit y*93 >> 7); 128 plane rows cover 93 screen rows.
i16 screenx(i16 x);
i16 screeny(i16 y);

// Pixels. Plane routines take plane (x, y); quick and block routines take screen (px, py).
// quickplot/quickread and blockplot/blockread are the same access: the program has always called the
// second pair for the cut-and-paste box and block files, the first for everything else.
void plots(i16 x, i16 y, i16 color);
i16 readpixel(i16 x, i16 y);
void quickplot(i16 x, i16 y, i16 color);
i16 quickread(i16 x, i16 y);
void blockplot(i16 x, i16 y, i16 color);
i16 blockread(i16 x, i16 y);
int spot(i16 px, i16 py);  // the pixel a write at screen (px, py) sets, as y * SCREENW + x; -1 for none

// Video mode and text cells.
void setmode(i16 mode);
void clscreen();
void cursor(i16 x, i16 y);
void writechar(int ch, i16 color);  // colour + 128: XOR the glyph onto the cell

// Padded widths of the stored messages. Each message is padded with spaces so that it covers what
// the messages before it may have left; the program has always stored them at these four widths.
constexpr int BLANKW = 71;  ///< a blank message line, and most messages: columns 0-70
constexpr int SHORTW = 70;  ///< one short: resting messages after line drawing, fills of 70 spaces
constexpr int HINTW = 69;   ///< the configuration messages and the block-sizing hint
constexpr int LONGW = 73;   ///< two over: also wipes columns 71-72, where four echoed digits can reach

// The message line. say pads the format with spaces to width characters (0: as it stands) before the
// numbers are filled in, as the stored messages are; it writes from cell (0, 0).
void say(int width, const char* format, ...) __attribute__((format(printf, 2, 3)));
void message(int width, const char* text);  // a text without fields, padded with spaces to width
// "Can't read NAME" for a file that is there but may not be read: padded as a whole to the width of
// the message it stands in for, so that a long name reaches no further.
void cantread(int width, const char* name);
void blank(int spaces);            // cursor (0, 0) and that many spaces
void modeletter(char letter);      // the letter in cell (79, 0)
void funcline();                   // line-mode legend
void func1line();                  // circle-mode legend
void legend(mode m);               // the legend of the mode
void helpline(const char* text, i16 color);  // 80 characters over the legend line, cell by cell

// Keys as the key loops dispatch them: a plain code 1-255, or EXT plus the scan code of an extended key.
constexpr int EXT = 0x100;
constexpr int K_ENTER = pc::KEY_ENTER, K_ESC = pc::KEY_ESC, K_BACKSPACE = pc::KEY_BACKSPACE, K_TAB = pc::KEY_TAB;
constexpr int K_HOME = EXT + pc::SCAN_HOME, K_UP = EXT + pc::SCAN_UP, K_PGUP = EXT + pc::SCAN_PGUP;
constexpr int K_LEFT = EXT + pc::SCAN_LEFT, K_RIGHT = EXT + pc::SCAN_RIGHT, K_END = EXT + pc::SCAN_END;
constexpr int K_DOWN = EXT + pc::SCAN_DOWN, K_PGDN = EXT + pc::SCAN_PGDN;
constexpr int K_F1 = EXT + pc::SCAN_F1, K_F2 = EXT + pc::SCAN_F2, K_F3 = EXT + pc::SCAN_F3, K_F4 = EXT + pc::SCAN_F4;
constexpr int K_F5 = EXT + pc::SCAN_F5, K_F6 = EXT + pc::SCAN_F6, K_F7 = EXT + pc::SCAN_F7, K_F8 = EXT + pc::SCAN_F8;
constexpr int K_F9 = EXT + pc::SCAN_F9, K_F10 = EXT + pc::SCAN_F10;
int readkey();  // one key, both codes of an extended key read, so its second code is never a plain key

// Prompts.
i16 numscan(i16 b);
void wordscan(i16 a);
void colors(i16 x, i16 y, i16 color);
void colorline();
i16 numprompt(const char* text);   // blank the line, show text, numscan
void wordprompt(const char* text); // blank the line, show text, wordscan
i16 colorprompt();                 // colour bar and colour prompt: -1 (ESC) or 0-15
void speedprompt();                // sets t through the speed prompt; ESC keeps the old speed
int onekey();                      // one key, no echo; an extended key is read whole and answers 0
bool yesno();                      // onekey, where only y or Y is yes

// Drawing primitives in plane coordinates, through plots.
void drawline(i16 x1, i16 y1, i16 x2, i16 y2, i16 color);
void drawoval(i16 x1, i16 y1, i16 b, i16 color);

// The crosshair's bounds in plane coordinates, where its arms end as the program has always had them.
constexpr i16 XMIN = -315;  ///< the left arm ends at screen column -1, which the pixel routines skip (mask 0)
constexpr i16 XMAX = 315;   ///< the right arm ends at screen column 638
constexpr i16 YMIN = -215;  ///< the lower arm ends on screen row 335, the picture area's last row
constexpr i16 YMAX = 220;   ///< the upper arm ends on screen row 13, the message line's last pixel row

// The cursor. Beware the historic names: row is the HORIZONTAL plane coordinate and column the
// VERTICAL one, and every routine that takes (row, column) takes them as (x, y).
extern i16 row;                     ///< horizontal plane coordinate of the crosshair, XMIN..XMAX
extern i16 column;                  ///< vertical plane coordinate of the crosshair, YMIN..YMAX
extern std::array<i16, 25> safe;    ///< colours under the 20 crosshair positions; entries 20-24 unused.
                                    ///< Text entry's mark borrows entries 0-7 while the crosshair is down.
extern std::array<i16, 25> safety;  ///< colours under the first-point marker, same layout. Freehand
                                    ///< drawing's dot cursor borrows entries 0-3 once the marker is down.
extern std::array<i16, 2300> line;  ///< colours under the cut-and-paste box, in outline path order

// A pending point: the first Enter of a line, or the centre of a circle, marked on the screen by the
// first-point marker (a crosshair drawn at the point, the colours under it in safety) until the
// second Enter uses it or a take-down drops it. Each command loop has its own.
struct pending {
  bool s = false;  ///< a point is pending
  i16 x1 = 0;      ///< row (plane x) at the first Enter
  i16 y1 = 0;      ///< column (plane y) at the first Enter
};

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
void crosshair();  // drawsafe, then drawx, at the cursor
void step(i16& v, int d, int low, int high);  // v + d, undone (not cut) when it passes low..high

// The command bracket. Every command that reads or changes the picture, or runs a key loop of its
// own, takes the overlays down first (the take-down) and puts the screen of its loop back after it
// (the put-back), so that no overlay pixel is ever read as picture or saved in a file.
void takedown(pending& p);  // the crosshair, then the marker, come off; no point is pending after it

// The steps of a put-back, in their usual order: the legend of the mode, the resting message (the
// message a loop shows while it waits: "Line mode", "Circle mode", or the pending point), the mode
// letter, then the crosshair saved and drawn. Commands that leave the legend line alone leave out the
// legend; commands that leave their own message leave out the message; the block keys write the
// letter after the crosshair.
constexpr int PUT_LEGEND = 1, PUT_MESSAGE = 2, PUT_LETTER = 4, PUT_LETTERLAST = 8;
// text: the message at width, or nullptr for the mode's resting message.
void putback(mode m, int steps, const char* text = nullptr, int width = BLANKW);
void restmsg(mode m, int width);          // "Line mode" or "Circle mode" padded to width
void pointmsg(i16 x, i16 y);              // "Plot first point at %d %d", 71 before formatting
void resting(mode m, const pending& p, int width);  // pointmsg when pending, else restmsg

// What stands over the picture, for a front end to ask instead of seeking it in the pixels: the
// crosshair, the first-point marker and the cut-and-paste box. (Freehand drawing's dot and text
// entry's mark are not told of: they show as part of the screen.) The routines that draw, save and
// put back each overlay keep these, so the loops know nothing of them; a mode set clears the screen
// and every overlay with it. At a plain rest (pc/session.h) only the crosshair is up, at the cursor,
// as at the first command.
extern bool crossup;    ///< the crosshair is up at the cursor (row, column), the colours under it in safe
extern pending marked;  ///< the pending point as the marker's routines keep it: s while the marker is up
                        ///< at (x1, y1), the colours under it in safety
extern int boxlength;   ///< outline positions of the cut-and-paste box while it is up, 0 while it is down
extern std::array<int, 2300> lineat;  ///< the pixel of each, as spot gives it, its colour in line; -1 for
                                      ///< one off the screen, which the box leaves out

// Every global of the screen layer and the cursor, for the session core, which keeps them with the
// PC's state where it may start the program again (a line-mode rest with no point pending). lineat
// means nothing while the box is down, as it is at every rest.
inline auto screenstate() { return std::tie(string, words, t, row, column, safe, safety, line, crossup, marked, boxlength); }

enum overlay : int { crosshairs, marker, box };  // in the order they come off: the crosshair may stand on the marker
// One overlay as a front end is told of it: the pixels it covers, in the order its put-back writes
// them (a pixel may come twice, with the same colour), and the colour that goes back on each.
struct cover {
  int n = 0;                      ///< pixels; 0 while the overlay is down
  std::array<int, 2300> at{};     ///< each as y * SCREENW + x
  std::array<i16, 2300> under{};  ///< the colour under it
};
void covered(overlay o, cover& c);  // what overlay o covers now
// Called by a front end with a copy of the screen (SCREENW x SCREENH colour indexes, row by row):
// puts back what every overlay that is up covers, as the take-downs would, so that the copy shows the
// picture without them.
void uncover(std::uint8_t* screen);
void cursorat(int& px, int& py);  // the cursor's screen pixel: where the crosshair, or freehand's dot, is centred

}  // namespace tintora
