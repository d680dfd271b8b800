// What the parts of the browser front end share: the keys of the page, the page's own keys, and the
// queue of keys the BIOS ring has no room for yet.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "pc/machine.h"

namespace web {

// The palette as the page's pixels lie in memory: R, G, B, A.
constexpr std::array<std::uint32_t, 16> rgbapalette = [] {
  std::array<std::uint32_t, 16> t{};
  for (std::size_t i = 0; i < t.size(); i++) {
    const std::uint32_t c = pc::palette[i];
    t[i] = 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
  }
  return t;
}();

// Modifier bits of a key press, as the page passes them.
constexpr int SHIFT = 1, CTRL = 2, ALT = 4, META = 8, REPEAT = 16;

// Called by keys.cpp for every key press the program should get: its one code, or 0 and a scan code.
void enqueue(const std::vector<std::uint8_t>& codes);
// No key is queued or in the ring: the program has taken every key it was given.
bool idle();

// The page's own keys, never seen by the program.
void fullscreen();  // F11, Alt+Enter
void screenshot();  // F12, Ctrl+F5: a PNG download of the screen
void showkeys();    // Shift+F1: the card of every key, over the page until a key
// Ctrl+Z undo (forward false); Ctrl+Y, Ctrl+Shift+Z redo. Asked outside the program's stack, acted on
// when the program next waits for a key, at a command loop with no key waiting; dropped otherwise.
void takeback(bool forward);

// Whether the page was opened with a shared link (web/share.cpp): its session is then the one to
// run (journal::load), or error says in one sentence why it cannot be.
bool linked(std::string& error);

}  // namespace web
