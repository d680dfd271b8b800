// What the parts of the browser front end share: the keys of the page, the page's own keys, and the
// queue of keys the BIOS ring has no room for yet.
#pragma once
#include <cstdint>
#include <vector>

namespace web {

// Modifier bits of a key press, as the page passes them.
constexpr int SHIFT = 1, CTRL = 2, ALT = 4, META = 8, REPEAT = 16;

// Called by keys.cpp for every key press the program should get: its one code, or 0 and a scan code.
void enqueue(const std::vector<std::uint8_t>& codes);
// No key is queued or in the ring: the program has taken every key it was given.
bool idle();

// The page's own keys, never seen by the program.
void fullscreen();  // F11, Alt+Enter
void screenshot();  // F12, Ctrl+F5: a PNG download of the screen
// Ctrl+Z undo (forward false); Ctrl+Y, Ctrl+Shift+Z redo. Asked outside the program's stack, acted on
// when the program next waits for a key, at a command loop with no key waiting; dropped otherwise.
void takeback(bool forward);

}  // namespace web
