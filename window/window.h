// What the parts of the window share: the keyboard translation, the window's own keys, and the
// session recorder.
#pragma once
#include <SDL.h>
#include <string>

namespace window {

// Called for every key press: puts the PC codes of a key that has no text (arrows, function keys,
// Enter, Esc...) into the keyboard ring, or runs one of the window's own keys.
void keydown(const SDL_KeyboardEvent& key);
// Called for every piece of typed text: puts its printable ASCII characters into the keyboard ring.
void typed(const char* utf8);

// The window's own keys, never seen by the program.
void togglefullscreen();  // F11, Alt+Enter
void screenshot();        // F12, Ctrl+F5: tintora-NNN.png in the current directory

// --record FILE: from now on every code the program reads is written to path as a script for
// tintora-replay. False, with a reason, when the file cannot be created.
bool record(const std::string& path, std::string& error);

}  // namespace window
