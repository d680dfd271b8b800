// The page's keys for a touch screen, and what it reads aloud. The keypad's keys are named as the
// runner's scripts name them, and a press types its script token, so a key of the pad is the key the
// script language writes for it. A tap on the picture becomes the arrow keys that bring the crosshair
// nearest to it at the program's own speed, as the user would type them, so a touch session is keys
// like any other: the journal, undo and a recording of it hold nothing else.
#include <emscripten.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "host/screentext.h"
#include "host/script.h"
#include "journal/journal.h"
#include "pc/keyboard.h"
#include "screen/screen.h"
#include "web/web.h"

namespace web {

namespace {

std::string ext(std::uint8_t scan) { return script::token({0, scan}); }
std::string key(std::uint8_t code) { return script::token({code}); }

// The keypad's groups, one a line: the group's name, then its keys' tokens. The pad runs row by row
// as the keys lie on the PC's keypad, Enter in the middle.
std::string keypad() {
  using namespace pc;
  std::string s = "pad";
  for (const std::string& k : {ext(SCAN_HOME), ext(SCAN_UP), ext(SCAN_PGUP), ext(SCAN_LEFT), key(KEY_ENTER),
                               ext(SCAN_RIGHT), ext(SCAN_END), ext(SCAN_DOWN), ext(SCAN_PGDN)})
    s += " " + k;
  s += "\nfunctions";
  for (std::uint8_t f = SCAN_F1; f <= SCAN_F10; f++) s += " " + ext(f);
  s += "\ndigits";
  for (char d = '0'; d <= '9'; d++) s += " " + key(static_cast<std::uint8_t>(d));
  s += "\nedit";
  for (const std::string& k : {key(KEY_ESC), key(KEY_BACKSPACE), key(KEY_SPACE)}) s += " " + k;
  s += "\nletters";
  for (char c : {'y', 'n', 's', 'p'}) s += " " + key(static_cast<std::uint8_t>(c));
  return s;
}

// The number of steps of d along one axis, from v within low..high, that brings screen coordinate
// at(v) nearest to goal; the fewest of those that come equally near.
int steps(int v, int d, int low, int high, int goal, tintora::i16 (*at)(tintora::i16)) {
  int best = 0, off = std::abs(at(static_cast<tintora::i16>(v)) - goal);
  for (int sign : {1, -1})
    for (int n = 1; v + sign * n * d >= low && v + sign * n * d <= high; n++) {
      const int o = std::abs(at(static_cast<tintora::i16>(v + sign * n * d)) - goal);
      if (o < off) best = sign * n, off = o;
    }
  return best;
}

}  // namespace

}  // namespace web

extern "C" {

// The keypad's groups and names (see keypad above).
EMSCRIPTEN_KEEPALIVE const char* web_keypad() {
  static const std::string s = web::keypad();
  return s.c_str();
}

// Types the keys of a piece of script, as the keyboard would: false, typing nothing, when it is no
// script or holds no key.
EMSCRIPTEN_KEEPALIVE bool web_type(const char* text) {
  script::list items;
  std::string error;
  if (!script::parse(text, items, error) || !items.keys || items.keys > 64) return false;
  script::cursor c;
  script::item it;
  while (items.get(c, it)) {
    if (it.what == script::item::key) web::enqueue({static_cast<std::uint8_t>(it.value)});
    if (it.what == script::item::ext) web::enqueue({0, static_cast<std::uint8_t>(it.value)});
  }
  return true;
}

// A tap at screen pixel (px, py): while the crosshair waits at a command loop with no key waiting,
// the arrow keys that bring it nearest, diagonals first, at the speed t; a tap where no key brings it
// nearer is Enter. On the title page, which asks for any key, a tap is Space. Returns the keys typed,
// 0 when the program is not there to take a tap.
EMSCRIPTEN_KEEPALIVE int web_tap(int px, int py) {
  using namespace tintora;
  if (!web::idle()) return 0;
  if (!journal::begun()) {
    web::enqueue({pc::KEY_SPACE});
    return 1;
  }
  if (!journal::atrest() || !crossup) return 0;
  const int across = web::steps(row, t, XMIN, XMAX, px, screenx);
  const int up = web::steps(column, t, YMIN, YMAX, py, screeny);
  if (!across && !up) {
    web::enqueue({pc::KEY_ENTER});
    return 1;
  }
  const int both = std::min(std::abs(across), std::abs(up));
  const std::uint8_t diagonal = up > 0 ? (across > 0 ? pc::SCAN_PGUP : pc::SCAN_HOME)
                                       : (across > 0 ? pc::SCAN_PGDN : pc::SCAN_END);
  for (int i = 0; i < both; i++) web::enqueue({0, diagonal});
  const std::uint8_t straight = std::abs(across) > both ? (across > 0 ? pc::SCAN_RIGHT : pc::SCAN_LEFT)
                                                        : (up > 0 ? pc::SCAN_UP : pc::SCAN_DOWN);
  for (int i = both; i < std::max(std::abs(across), std::abs(up)); i++) web::enqueue({0, straight});
  return std::max(std::abs(across), std::abs(up));
}

// Text row r of the screen as the runner's --text writes it: the message line and the mode letter
// are row 0.
EMSCRIPTEN_KEEPALIVE const char* web_row(int r) {
  static std::string s;
  s = screentext::row(r);
  return s.c_str();
}

}  // extern "C"
