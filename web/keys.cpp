// The page's keyboard as the PC's BIOS would report it, as in the window: a key that types a printable
// character is that character (the browser has applied Shift, Caps Lock and the layout), and every
// other key is known by its place on the keyboard (the DOM's KeyboardEvent.code) and becomes its PC
// code, an extended key being 0 and its scan code. Whatever the program takes, the browser does not
// act on, so F5 saves the picture instead of reloading the page.
#include <emscripten.h>
#include <array>
#include <string_view>
#include "web/web.h"

namespace web {

namespace {

struct pckey {
  std::string_view where;  // KeyboardEvent.code
  std::uint8_t code;       // the plain code, or the scan code after 0
  bool extended;
};

// The keypad's keys are here by what they do without Num Lock; with it on, the browser reports the
// digit or point they type, which arrives as a character.
constexpr std::array<pckey, 36> keys = {{
    {"ArrowUp", 72, true},    {"ArrowDown", 80, true},   {"ArrowLeft", 75, true},  {"ArrowRight", 77, true},
    {"Home", 71, true},       {"End", 79, true},         {"PageUp", 73, true},     {"PageDown", 81, true},
    {"Insert", 82, true},     {"Delete", 83, true},      {"F1", 59, true},         {"F2", 60, true},
    {"F3", 61, true},         {"F4", 62, true},          {"F5", 63, true},         {"F6", 64, true},
    {"F7", 65, true},         {"F8", 66, true},          {"F9", 67, true},         {"F10", 68, true},
    {"Enter", 13, false},     {"NumpadEnter", 13, false}, {"Escape", 27, false},   {"Backspace", 8, false},
    {"Tab", 9, false},
    {"Numpad8", 72, true},    {"Numpad2", 80, true},     {"Numpad4", 75, true},    {"Numpad6", 77, true},
    {"Numpad7", 71, true},    {"Numpad1", 79, true},     {"Numpad9", 73, true},    {"Numpad3", 81, true},
    {"Numpad0", 82, true},    {"NumpadDecimal", 83, true},
    {"Numpad5", 0, false},  // no code on the PC without Num Lock
}};

// A key whose DOM name is one printable ASCII character types it.
bool printable(const char* key) { return key[0] >= 32 && key[0] < 127 && key[1] == 0; }

}  // namespace

}  // namespace web

// Called by the page for every keydown: code and key as the browser names them, mods the bits of
// web.h. True when the page takes the key (the browser is kept from acting on it).
extern "C" EMSCRIPTEN_KEEPALIVE bool web_key(const char* code, const char* key, int mods) {
  using namespace web;
  const std::string_view where = code;
  const bool alt = mods & ALT, ctrl = mods & CTRL, repeat = mods & REPEAT;
  if (mods & META) return false;  // the desktop's own shortcuts
  if (where == "F11" || (alt && (where == "Enter" || where == "NumpadEnter"))) {
    if (!repeat) fullscreen();
    return true;
  }
  if (where == "F12" || (ctrl && where == "F5")) {
    if (!repeat) screenshot();
    return true;
  }
  // Ctrl with a character is the browser's (copy, new tab, reload...), as it types nothing in the
  // window; AltGr, which some layouts report as Ctrl and Alt together, types its character.
  if (printable(key) && (!ctrl || alt)) {
    enqueue({static_cast<std::uint8_t>(key[0])});
    return true;
  }
  for (const pckey& k : keys) {
    if (k.where != where) continue;
    if (k.extended)
      enqueue({0, k.code});
    else if (k.code)
      enqueue({k.code});
    return true;
  }
  // Other characters (accented letters and the like) have no code here but are the program's too,
  // so that the browser's find-as-you-type and the like never start.
  return !ctrl && (static_cast<unsigned char>(key[0]) & 0x80);
}
