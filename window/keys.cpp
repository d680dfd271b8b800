// The keyboard as the PC's BIOS would report it. A key that types a printable character arrives as
// text, so Shift, Caps Lock and the keyboard layout are already applied; every other key is known by
// its position on the keyboard and becomes its PC code, an extended key being 0 and its scan code.
// No key reaches the ring by both roads.
#include <array>
#include "pc/machine.h"
#include "window/window.h"

namespace window {

namespace {

struct pckey {
  SDL_Scancode where;
  std::uint8_t code;  // the plain code, or the scan code after 0
  bool extended;
  bool keypad;        // a keypad key that types a digit or a point while Num Lock is on
};

constexpr std::array<pckey, 36> keys = {{
    {SDL_SCANCODE_UP, 72, true, false},       {SDL_SCANCODE_DOWN, 80, true, false},
    {SDL_SCANCODE_LEFT, 75, true, false},     {SDL_SCANCODE_RIGHT, 77, true, false},
    {SDL_SCANCODE_HOME, 71, true, false},     {SDL_SCANCODE_END, 79, true, false},
    {SDL_SCANCODE_PAGEUP, 73, true, false},   {SDL_SCANCODE_PAGEDOWN, 81, true, false},
    {SDL_SCANCODE_INSERT, 82, true, false},   {SDL_SCANCODE_DELETE, 83, true, false},
    {SDL_SCANCODE_F1, 59, true, false},       {SDL_SCANCODE_F2, 60, true, false},
    {SDL_SCANCODE_F3, 61, true, false},       {SDL_SCANCODE_F4, 62, true, false},
    {SDL_SCANCODE_F5, 63, true, false},       {SDL_SCANCODE_F6, 64, true, false},
    {SDL_SCANCODE_F7, 65, true, false},       {SDL_SCANCODE_F8, 66, true, false},
    {SDL_SCANCODE_F9, 67, true, false},       {SDL_SCANCODE_F10, 68, true, false},
    {SDL_SCANCODE_RETURN, 13, false, false},  {SDL_SCANCODE_KP_ENTER, 13, false, false},
    {SDL_SCANCODE_ESCAPE, 27, false, false},  {SDL_SCANCODE_BACKSPACE, 8, false, false},
    {SDL_SCANCODE_TAB, 9, false, false},
    {SDL_SCANCODE_KP_8, 72, true, true},      {SDL_SCANCODE_KP_2, 80, true, true},
    {SDL_SCANCODE_KP_4, 75, true, true},      {SDL_SCANCODE_KP_6, 77, true, true},
    {SDL_SCANCODE_KP_7, 71, true, true},      {SDL_SCANCODE_KP_1, 79, true, true},
    {SDL_SCANCODE_KP_9, 73, true, true},      {SDL_SCANCODE_KP_3, 81, true, true},
    {SDL_SCANCODE_KP_0, 82, true, true},      {SDL_SCANCODE_KP_PERIOD, 83, true, true},
    {SDL_SCANCODE_KP_5, 0, false, true},  // no code on the PC without Num Lock
}};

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
  if (where == SDL_SCANCODE_F12 || (ctrl && where == SDL_SCANCODE_F5)) {
    if (!key.repeat) screenshot();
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
