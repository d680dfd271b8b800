// The keyboard as the PC's BIOS would report it. A key that types a printable character arrives as
// text, so Shift, Caps Lock and the keyboard layout are already applied; every other key is known by
// its position on the keyboard and becomes its PC code, an extended key being 0 and its scan code.
// No key reaches the ring by both roads.
#include "host/keys.h"
#include "pc/machine.h"
#include "window/window.h"

namespace window {

namespace {

// SDL numbers its scancodes as the USB keyboard usages of the shared table.
static_assert(SDL_SCANCODE_RETURN == 40 && SDL_SCANCODE_F1 == 58 && SDL_SCANCODE_UP == 82 &&
              SDL_SCANCODE_KP_PERIOD == 99);
using keymap::pckey;
using keymap::keys;

// The text of a key press is queued right behind its key event, so a keypad key that is about to
// type its digit is seen here. Num Lock is asked too, for input methods that deliver text later.
bool typesdigit(const SDL_KeyboardEvent& key) {
  if ((key.keysym.mod & KMOD_NUM) && !(key.keysym.mod & KMOD_SHIFT)) return true;
  SDL_Event next;
  return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
         next.type == SDL_TEXTINPUT;
}

}  // namespace

void keydown(const SDL_KeyboardEvent& key) {
  const SDL_Scancode where = key.keysym.scancode;
  const bool alt = key.keysym.mod & KMOD_ALT, ctrl = key.keysym.mod & KMOD_CTRL;
  if (where == SDL_SCANCODE_F11 ||
      (alt && (where == SDL_SCANCODE_RETURN || where == SDL_SCANCODE_KP_ENTER))) {
    if (!key.repeat) togglefullscreen();
    return;
  }
  // Shift+F12 too: the PC's code for it is one the program never reads.
  if (where == SDL_SCANCODE_F12 || (ctrl && where == SDL_SCANCODE_F5)) {
    if (!key.repeat) screenshot(where == SDL_SCANCODE_F12 && (key.keysym.mod & KMOD_SHIFT));
    return;
  }
  // The program reads no Shift+F1 (the PC's code for it is one it never looks at) and no menu key.
  if ((where == SDL_SCANCODE_F1 && (key.keysym.mod & KMOD_SHIFT)) || where == SDL_SCANCODE_APPLICATION ||
      where == SDL_SCANCODE_MENU) {
    if (!key.repeat) helpcard();
    return;
  }
  // By the letter the layout puts on the key, as desktop programs take Ctrl+Z and Ctrl+Y.
  if (ctrl && !alt && (key.keysym.sym == SDLK_z || key.keysym.sym == SDLK_y)) {
    takeback(key.keysym.sym == SDLK_y || (key.keysym.mod & KMOD_SHIFT));
    return;
  }
  for (const pckey& k : keys) {
    if (k.where != where) continue;
    if (k.keypad && typesdigit(key)) return;
    if (k.extended) {
      // Both codes or neither: half an extended key would turn the next key into a scan code.
      pc::pushext(k.code);
    } else if (k.code) {
      pc::pushkey(k.code);
    }
    return;
  }
}

void typed(const char* utf8) {
  // The bytes of other characters are all 128 or more, so none of them is taken for ASCII.
  for (const char* c = utf8; *c; c++)
    if (*c >= 32 && *c < 127) pc::pushkey(static_cast<std::uint8_t>(*c));
}

}  // namespace window
