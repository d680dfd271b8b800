// The screen: pixels in plane and screen coordinates, video mode, text cells, the message line
// with its mode letter, the legends, and the typed prompts of the message line.
#pragma once
#include <array>
#include <cstdint>

namespace tintora {

using i16 = std::int16_t;

// Typed input of the message line.
extern std::array<char, 5> string;  ///< digits typed into numscan (at most 4) and their terminating zero
extern std::array<char, 20> words;  ///< name typed into wordscan (at most 15); words[0] == 0 means cancelled
extern i16 t;                       ///< cursor speed: plane units per crosshair move, 1-100, starts at 10

enum mode : int { linemode = 0, circlemode = 1 };  // which command loop is running

// Plane to screen: px = x + 319, py = 175 - (16-bit y*93 >> 7); 128 plane rows cover 93 screen rows.
i16 screenx(i16 x);
i16 screeny(i16 y);

// Pixels. Plane routines take plane (x, y); quick and block routines take screen (px, py).
void plots(i16 x, i16 y, i16 color);
i16 readpixel(i16 x, i16 y);
void quickplot(i16 x, i16 y, i16 color);
i16 quickread(i16 x, i16 y);
void blockplot(i16 x, i16 y, i16 color);
i16 blockread(i16 x, i16 y);

// Video mode and text cells.
void setmode(i16 mode);
void clscreen();
void cursor(i16 x, i16 y);
void writechar(int ch, i16 color);  // colour + 128: XOR the glyph onto the cell

// The message line. say pads the format with spaces to width characters (0: as it stands) before the
// numbers are filled in, as the stored messages are; it writes from cell (0, 0).
void say(int width, const char* format, ...) __attribute__((format(printf, 2, 3)));
void message(int width, const char* text);  // a text without fields, padded with spaces to width
void blank(int spaces);            // cursor (0, 0) and that many spaces
void modeletter(char letter);      // the letter in cell (79, 0)
void funcline();                   // line-mode legend
void func1line();                  // circle-mode legend
void legend(mode m);               // the legend of the mode
void helpline(const char* text, i16 color);  // 80 characters over the legend line, cell by cell

// Keys as the key loops dispatch them: a plain code 1-255, or EXT plus the scan code of an extended key.
constexpr int EXT = 0x100;
constexpr int K_ENTER = 13, K_ESC = 27, K_BACKSPACE = 8, K_TAB = 9;
constexpr int K_HOME = EXT + 71, K_UP = EXT + 72, K_PGUP = EXT + 73, K_LEFT = EXT + 75, K_RIGHT = EXT + 77;
constexpr int K_END = EXT + 79, K_DOWN = EXT + 80, K_PGDN = EXT + 81;
constexpr int K_F1 = EXT + 59, K_F2 = EXT + 60, K_F3 = EXT + 61, K_F4 = EXT + 62, K_F5 = EXT + 63;
constexpr int K_F6 = EXT + 64, K_F7 = EXT + 65, K_F8 = EXT + 66, K_F9 = EXT + 67, K_F10 = EXT + 68;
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

}  // namespace tintora
