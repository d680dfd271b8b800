// The keyboard as the program reads it: one code at a time, an extended key as 0 then its scan code.
#pragma once
#include <array>
#include <cstdint>

namespace pc {

// Called by every key loop: waits for a key, no echo; returns 0-255. A getch may never return: when
// undo or redo take effect while it waits, the session core abandons the program's whole stack and
// starts the program again from power-on (journal/journal.h), and a runner whose script is used up
// ends the program there. The program holds nothing that needs closing between keys, so nothing is
// lost either way.
int getch();
// Called by the title screen and by the printer dumps between bands: non-zero when a key is waiting.
int kbhit();

// Keys that arrive as one code.
constexpr std::uint8_t KEY_BACKSPACE = 8;
constexpr std::uint8_t KEY_TAB = 9;
constexpr std::uint8_t KEY_ENTER = 13;
constexpr std::uint8_t KEY_ESC = 27;
constexpr std::uint8_t KEY_SPACE = 32;

// Keys that arrive as 0 and then their scan code.
constexpr std::uint8_t SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63;
constexpr std::uint8_t SCAN_F6 = 64, SCAN_F7 = 65, SCAN_F8 = 66, SCAN_F9 = 67, SCAN_F10 = 68;
constexpr std::uint8_t SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77;
constexpr std::uint8_t SCAN_END = 79, SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INS = 82, SCAN_DEL = 83;

// The keys that have a name, as scripts and recordings write them and the front ends deliver them.
struct namedkey {
  const char* name;
  std::uint8_t code;  // the plain code, or the scan code after 0
  bool extended;
};
constexpr std::array<namedkey, 25> namedkeys = {{
    {"Up", SCAN_UP, true},        {"Down", SCAN_DOWN, true},   {"Left", SCAN_LEFT, true},
    {"Right", SCAN_RIGHT, true},  {"Home", SCAN_HOME, true},   {"End", SCAN_END, true},
    {"PgUp", SCAN_PGUP, true},    {"PgDn", SCAN_PGDN, true},   {"Ins", SCAN_INS, true},
    {"Del", SCAN_DEL, true},      {"F1", SCAN_F1, true},       {"F2", SCAN_F2, true},
    {"F3", SCAN_F3, true},        {"F4", SCAN_F4, true},       {"F5", SCAN_F5, true},
    {"F6", SCAN_F6, true},        {"F7", SCAN_F7, true},       {"F8", SCAN_F8, true},
    {"F9", SCAN_F9, true},        {"F10", SCAN_F10, true},     {"Enter", KEY_ENTER, false},
    {"Esc", KEY_ESC, false},      {"Backspace", KEY_BACKSPACE, false}, {"Tab", KEY_TAB, false},
    {"Space", KEY_SPACE, false},
}};

}  // namespace pc
