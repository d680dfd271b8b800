// What the parts of the window share: the keyboard translation, the window's own keys and cards,
// the road from the EGA screen to the window's pixels and the title.
#pragma once
#include <SDL.h>
#include <array>
#include <cstdint>
#include <string>
#include "host/picture.h"
#include "pc/machine.h"

namespace window {

extern SDL_Window* win;

using screen = picture::screen;  // colour indexes, row by row

// Called for every key press: puts the PC codes of a key that has no text (arrows, function keys,
// Enter, Esc...) into the keyboard ring, or runs one of the window's own keys.
void keydown(const SDL_KeyboardEvent& key);
// Called for every piece of typed text: puts its printable ASCII characters into the keyboard ring.
void typed(const char* utf8);

// The window's own keys, never seen by the program.
void togglefullscreen();  // F11, Alt+Enter
// F12, Ctrl+F5: tintora-NNN.png in the current directory; Shift+F12 (shown): tintora-NNN-4x3.png,
// the screen as the monitor showed it.
void screenshot(bool shown);
void helpcard();          // Shift+F1, the menu key: the keys on a card over the picture, until a key
void takeback(bool forward);  // Ctrl+Z undo; Ctrl+Y, Ctrl+Shift+Z redo (only at a command loop's key wait)

// Says for a few seconds, over the picture, what the window did; the program's screen is left as it
// is. Empty takes the note down.
void tell(const std::string& text);
extern std::string note;  // the note up, empty when none
// The notes the window makes from what the PC reports: hears the PC from now on.
void notes();
void cardseen();  // the key card has been opened: its note goes, now and at every later start
// A dump's note: where its bytes went, a file by the name the program knows it by.
std::string printednote(const std::string& sink, long bytes);
void drawnote(const std::string& note, screen& s);  // a one-line frame at the picture's foot

// Cards the window draws over the picture in the program's own 8 x 14 glyphs.
enum class card { none, help, question };
void drawcard(card c, const std::string& text, screen& s);  // text: what the question says is lost
// The button of the card under EGA pixel (x, y): 1 quit, 0 keep drawing, -1 neither.
int cardbutton(card c, const std::string& text, int x, int y);

// The road to the window's pixels. opendisplay picks the fastest one the machine has: an SDL renderer
// on a real GPU, else the window's own framebuffer with no GL at all.
void opendisplay();
// Shows s scaled sharp into the window: only the rows that changed since the last call, or every
// pixel of the window when all is set (the window was exposed, resized or newly made).
void present(const screen& s, bool all);
// Whether a window manager is there to take the window to full screen (on X, one that says it is
// there as desktop window managers do); without one the window fills the screen itself.
bool fullscreenbywm();
// The EGA pixel under window point (x, y); false outside the picture.
bool topicture(int x, int y, int& ex, int& ey);
// The largest 4:3 picture in a window of w x h, centred with black bars.
SDL_Rect fit(int w, int h);

// The window's title, from picture::title: picture name, a mark for changes, crosshair position.
void retitle(const screen& now);

// The folder the window works in and the picture it opens: dir (from --dir), else the picture's
// folder, else the current folder (folder left empty) unless that is the home folder, where
// $XDG_PICTURES_DIR/Tintora is made and taken. stem is the picture's name for the F6 prompt, empty
// without a picture. False with a reason, such as a picture the program could not open.
bool workfolder(const std::string& dir, const std::string& picture, std::string& folder, std::string& stem,
                std::string& error);

// The window's keys, as tintora --help lists them.
std::string keyshelp();
// The window's icon, drawn from the same pixels as the installed PNG icons.
void seticon();

// Says what went wrong with a file the window writes or reads, on standard error and in the title.
void notice(const std::string& text);
extern std::string said;  // the last thing it said, which the title carries

}  // namespace window
