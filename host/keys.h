// The keys that type no character, known by their place on the keyboard, and the PC codes the BIOS
// reports for them: one table for the window and the browser page. A place is named twice: by its USB
// keyboard usage, which is what SDL's scancodes number, and by the browser's KeyboardEvent.code.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include "pc/keyboard.h"

namespace keymap {

struct pckey {
  int where;              // USB keyboard usage (SDL_Scancode)
  std::string_view dom;   // KeyboardEvent.code
  std::uint8_t code;      // the plain code, or the scan code after 0
  bool extended;
  bool keypad;            // a keypad key that types a digit or a point while Num Lock is on
};

using namespace pc;  // the key codes

// The keypad's keys are here by what they do without Num Lock.
constexpr std::array<pckey, 36> keys = {{
    {82, "ArrowUp", SCAN_UP, true, false},         {81, "ArrowDown", SCAN_DOWN, true, false},
    {80, "ArrowLeft", SCAN_LEFT, true, false},     {79, "ArrowRight", SCAN_RIGHT, true, false},
    {74, "Home", SCAN_HOME, true, false},          {77, "End", SCAN_END, true, false},
    {75, "PageUp", SCAN_PGUP, true, false},        {78, "PageDown", SCAN_PGDN, true, false},
    {73, "Insert", SCAN_INS, true, false},         {76, "Delete", SCAN_DEL, true, false},
    {58, "F1", SCAN_F1, true, false},              {59, "F2", SCAN_F2, true, false},
    {60, "F3", SCAN_F3, true, false},              {61, "F4", SCAN_F4, true, false},
    {62, "F5", SCAN_F5, true, false},              {63, "F6", SCAN_F6, true, false},
    {64, "F7", SCAN_F7, true, false},              {65, "F8", SCAN_F8, true, false},
    {66, "F9", SCAN_F9, true, false},              {67, "F10", SCAN_F10, true, false},
    {40, "Enter", KEY_ENTER, false, false},        {88, "NumpadEnter", KEY_ENTER, false, false},
    {41, "Escape", KEY_ESC, false, false},         {42, "Backspace", KEY_BACKSPACE, false, false},
    {43, "Tab", KEY_TAB, false, false},
    {96, "Numpad8", SCAN_UP, true, true},          {90, "Numpad2", SCAN_DOWN, true, true},
    {92, "Numpad4", SCAN_LEFT, true, true},        {94, "Numpad6", SCAN_RIGHT, true, true},
    {95, "Numpad7", SCAN_HOME, true, true},        {89, "Numpad1", SCAN_END, true, true},
    {97, "Numpad9", SCAN_PGUP, true, true},        {91, "Numpad3", SCAN_PGDN, true, true},
    {98, "Numpad0", SCAN_INS, true, true},         {99, "NumpadDecimal", SCAN_DEL, true, true},
    {93, "Numpad5", 0, false, true},  // no code on the PC without Num Lock
}};

}  // namespace keymap
