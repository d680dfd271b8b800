// The keyboard as the PC's BIOS would report it. A key that types a printable character arrives as
// text, so Shift, Caps Lock and the keyboard layout are already applied; every other key is known by
// its position on the keyboard and becomes its PC code, an extended key being 0 and its scan code.
// No key reaches the ring by both roads.
#include <array>
#include "pc/keyboard.h"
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

using namespace pc;  // the key codes

constexpr std::array<pckey, 36> keys = {{
    {SDL_SCANCODE_UP, SCAN_UP, true, false},         {SDL_SCANCODE_DOWN, SCAN_DOWN, true, false},
    {SDL_SCANCODE_LEFT, SCAN_LEFT, true, false},     {SDL_SCANCODE_RIGHT, SCAN_RIGHT, true, false},
    {SDL_SCANCODE_HOME, SCAN_HOME, true, false},     {SDL_SCANCODE_END, SCAN_END, true, false},
    {SDL_SCANCODE_PAGEUP, SCAN_PGUP, true, false},   {SDL_SCANCODE_PAGEDOWN, SCAN_PGDN, true, false},
    {SDL_SCANCODE_INSERT, SCAN_INS, true, false},    {SDL_SCANCODE_DELETE, SCAN_DEL, true, false},
    {SDL_SCANCODE_F1, SCAN_F1, true, false},         {SDL_SCANCODE_F2, SCAN_F2, true, false},
    {SDL_SCANCODE_F3, SCAN_F3, true, false},         {SDL_SCANCODE_F4, SCAN_F4, true, false},
    {SDL_SCANCODE_F5, SCAN_F5, true, false},         {SDL_SCANCODE_F6, SCAN_F6, true, false},
    {SDL_SCANCODE_F7, SCAN_F7, true, false},         {SDL_SCANCODE_F8, SCAN_F8, true, false},
    {SDL_SCANCODE_F9, SCAN_F9, true, false},         {SDL_SCANCODE_F10, SCAN_F10, true, false},
    {SDL_SCANCODE_RETURN, KEY_ENTER, false, false},  {SDL_SCANCODE_KP_ENTER, KEY_ENTER, false, false},
    {SDL_SCANCODE_ESCAPE, KEY_ESC, false, false},    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE, false, false},
    {SDL_SCANCODE_TAB, KEY_TAB, false, false},
    {SDL_SCANCODE_KP_8, SCAN_UP, true, true},        {SDL_SCANCODE_KP_2, SCAN_DOWN, true, true},
    {SDL_SCANCODE_KP_4, SCAN_LEFT, true, true},      {SDL_SCANCODE_KP_6, SCAN_RIGHT, true, true},
    {SDL_SCANCODE_KP_7, SCAN_HOME, true, true},      {SDL_SCANCODE_KP_1, SCAN_END, true, true},
    {SDL_SCANCODE_KP_9, SCAN_PGUP, true, true},      {SDL_SCANCODE_KP_3, SCAN_PGDN, true, true},
    {SDL_SCANCODE_KP_0, SCAN_INS, true, true},       {SDL_SCANCODE_KP_PERIOD, SCAN_DEL, true, true},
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
  // The program reads no Shift+F1 (the PC's code for it is one it never looks at) and no menu key.
  if ((where == SDL_SCANCODE_F1 && (key.keysym.mod & KMOD_SHIFT)) || where == SDL_SCANCODE_APPLICATION ||
      where == SDL_SCANCODE_MENU) {
    if (!key.repeat) helpcard();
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
