// BIOS video services (interrupt 10h) and console text output, as the program calls them.
#pragma once
#include <cstdint>

namespace pc {

// Service 0, called by setmode: 16 (640 x 350, 16 colours) or 3 (80 x 25 text); clears the planes, cursor to (0, 0).
void setvideomode(std::uint8_t mode);
// Service 2, called by cursor: text cursor of page 0 to column 0-79, row 0-24.
void setcursor(std::uint8_t page, std::uint8_t column, std::uint8_t row);
// Service 9, called by writechar: count copies of ch at the cursor in colour attr (bit 7 set: XOR); the cursor stays.
void writecharattr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr, std::uint16_t count);
// Console output, called for every message: "%d" and "%s" filled in, each character drawn at once in colour 7
// on black at the cursor, which moves right and to the next row after column 79; a tab blanks to the next stop of 8.
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pc
