// Screen row r covers image rows from r * 960 / 350 to (r + 1) * 960 / 350; an image row's colour is
// the screen rows under it weighted by how much of the row each covers.
#include "host/display.h"
#include "host/png.h"
#include "pc/machine.h"

namespace display {

std::vector<std::uint8_t> fourbythree(const std::uint8_t* screen) {
  constexpr int ROWS = pc::SCREENH;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(WIDTH) * HEIGHT * 3);
  for (int y = 0; y < HEIGHT; y++) {
    // In units of 1/HEIGHT of a screen row: the image row spans [y * ROWS, (y + 1) * ROWS).
    const int top = y * ROWS, bottom = top + ROWS;
    const int first = top / HEIGHT, last = (bottom - 1) / HEIGHT;  // at most two screen rows
    const int share = last == first ? ROWS : (last * HEIGHT - top);  // of ROWS, from the first row
    for (int x = 0; x < pc::SCREENW; x++) {
      const std::uint32_t a = pc::palette[screen[static_cast<std::size_t>(first) * pc::SCREENW + x] & 15];
      const std::uint32_t b = pc::palette[screen[static_cast<std::size_t>(last) * pc::SCREENW + x] & 15];
      std::uint8_t* to = &out[(static_cast<std::size_t>(y) * WIDTH + 2 * x) * 3];
      for (int c = 0; c < 3; c++) {
        const int shift = 16 - 8 * c;
        const int v = (static_cast<int>((a >> shift) & 0xFF) * share +
                       static_cast<int>((b >> shift) & 0xFF) * (ROWS - share) + ROWS / 2) / ROWS;
        to[c] = to[c + 3] = static_cast<std::uint8_t>(v);
      }
    }
  }
  return out;
}

bool write(const std::string& path, const std::uint8_t* screen, std::string& error) {
  const std::vector<std::uint8_t> rgb = fourbythree(screen);
  return png::writergb(path, rgb.data(), WIDTH, HEIGHT, error);
}

}  // namespace display
