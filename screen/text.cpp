// Video mode, text cells, the message line with its mode letter, and the function-key legends.
#include <cstdarg>
#include <cstring>
#include "pc/bios.h"
#include "pc/format.h"
#include "screen/screen.h"

namespace tintora {

// A mode set clears the screen, and every overlay goes with it.
void setmode(i16 mode) {
  pc::setvideomode(static_cast<std::uint8_t>(mode));
  crossup = false;
  marked.s = false;
  boxlength = 0;
}

void clscreen() {
  setmode(3);
  setmode(16);
}

void cursor(i16 x, i16 y) { pc::setcursor(0, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)); }

void writechar(int ch, i16 color) {
  pc::writecharattr(0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(color & 0xFF), 1);
}

// Width counts the format, not the finished text, so the line can grow: "Plot first point at %d
// %d" is 25 characters and gets 46 spaces to reach 71, but with -300 and 200 filled in it prints
// 74.
void say(int width, const char* format, ...) {
  std::array<char, 128> padded{};
  pc::sformat(padded.data(), padded.size(), "%-*s", width, format);
  std::array<char, 160> text{};
  va_list args;
  va_start(args, format);
  pc::vsformat(text.data(), text.size(), padded.data(), args);
  va_end(args);
  cursor(0, 0);
  // The finished text goes through "%s" so that a percent sign in it is not taken as a field.
  pc::cprintf("%s", text.data());
}

void message(int width, const char* text) {
  cursor(0, 0);
  pc::cprintf("%-*s", width, text);
}

void cantread(int width, const char* name) {
  std::array<char, 80> text{};
  pc::sformat(text.data(), text.size(), "Can't read %s", name);
  message(width, text.data());
}

void blank(int spaces) {
  cursor(0, 0);
  pc::cprintf("%*s", spaces, "");
}

void modeletter(char letter) {
  cursor(79, 0);
  pc::cprintf("%c", letter);
}

namespace {

// The legend: each key name in its own colour, the dash, word and space after it in colour 7.
struct legendkey {
  const char* key;
  i16 color;
  const char* word;  // nullptr: the F2 word, which names the other mode
};

// Keys and words, with a six-character F2 word, add up to exactly 80 cells; lengthening one entry
// means shortening another.
constexpr std::array<legendkey, 10> legendkeys = {{{"F1", 3, "-Draw "},
                                                   {"F2", 4, nullptr},
                                                   {"F3", 5, "-Fill "},
                                                   {"F4", 6, "-Text "},
                                                   {"F5", 9, "-Save "},
                                                   {"F6", 10, "-Load "},
                                                   {"F7", 11, "-Cut "},
                                                   {"F8", 12, "-Paste "},
                                                   {"F9", 13, "-Prnt "},
                                                   {"F10", 14, "-Cls "}}};

void drawlegend(const char* f2word) {
  // k runs on through both inner loops, so F1 takes cells 0-7 and F2 starts at 8.
  i16 k = 0;
  for (const legendkey& l : legendkeys) {
    for (const char* c = l.key; *c; c++, k++) {
      cursor(k, 24);
      writechar(*c, l.color);
    }
    for (const char* c = l.word ? l.word : f2word; *c; c++, k++) {
      cursor(k, 24);
      writechar(*c, 7);
    }
  }
}

}  // namespace

void funcline() { drawlegend("-Crcl "); }
void func1line() { drawlegend("-Line "); }

void legend(mode m) {
  if (m == circlemode)
    func1line();
  else
    funcline();
}

void helpline(const char* text, i16 color) {
  const std::size_t n = std::strlen(text);
  // Text past 80 characters is dropped, and a shorter one is filled with spaces to overwrite the
  // rest of the row.
  for (i16 k = 0; k < 80; k++) {
    cursor(k, 24);
    writechar(static_cast<std::size_t>(k) < n ? text[k] : ' ', color);
  }
}

}  // namespace tintora
