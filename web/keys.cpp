// The page's keyboard as the PC's BIOS would report it, as in the window: a key that types a printable
// character is that character (the browser has applied Shift, Caps Lock and the layout; a keypad key
// with Num Lock on types its digit), and every other key is known by its place on the keyboard (the
// DOM's KeyboardEvent.code) and becomes its PC code, an extended key being 0 and its scan code.
// Whatever the program takes, the browser does not act on, so F5 saves the picture instead of
// reloading the page; Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z are the page's undo and redo, not the browser's.
#include <emscripten.h>
#include <string_view>
#include <string>
#include "host/keycard.h"
#include "host/keys.h"
#include "web/web.h"

namespace web {

namespace {

// The page's own keys, never seen by the program, for the key card after the program's.
constexpr const char* pagekeys =
    "F11, Alt+Enter      full screen, and back\n"
    "F12, Ctrl+F5        screenshot: downloads tintora-NNN.png\n"
    "Ctrl+Z, Ctrl+Y      undo the last step; bring it back (also Ctrl+Shift+Z)\n"
    "Shift+F1, Keys      this card of all the keys; any key closes it\n"
    "Leaving the page    asks first when the picture has unsaved changes";

// A key whose DOM name is one printable ASCII character types it.
bool printable(const char* key) { return key[0] >= 32 && key[0] < 127 && key[1] == 0; }

// The key types letter, in either case (with Shift the browser names it in capitals).
bool types(const char* key, char letter) { return printable(key) && (key[0] | 0x20) == letter; }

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
  // The program reads no Shift+F1: the key card, as in the window, and not the browser's help.
  if (where == "F1" && (mods & SHIFT)) {
    if (!repeat) showkeys();
    return true;
  }
  // By the letter the layout puts on the key, as desktop programs take Ctrl+Z and Ctrl+Y.
  if (ctrl && !alt && (types(key, 'z') || types(key, 'y'))) {
    takeback(types(key, 'y') || (mods & SHIFT));
    return true;
  }
  // Other Ctrl with a character is the browser's (copy, new tab, reload...), as it types nothing in the
  // window; AltGr, which some layouts report as Ctrl and Alt together, types its character.
  if (printable(key) && (!ctrl || alt)) {
    enqueue({static_cast<std::uint8_t>(key[0])});
    return true;
  }
  for (const keymap::pckey& k : keymap::keys) {
    if (k.dom != where) continue;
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

// The key card's text: the program's keys, then the page's own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* web_keycard() {
  static const std::string text =
      std::string(keycard::programkeys) + "\n\nThe page's own keys, never seen by the program:\n" + web::pagekeys;
  return text.c_str();
}
