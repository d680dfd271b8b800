// Printed pages as two-colour PNG files at 240 dots per inch, square dots, black on white.
#include "preview/pagepng.h"
#include <vector>
#include "host/png.h"

namespace pagepng {

bool write(const std::string& path, const escp::page& page, std::string& error) {
  constexpr std::uint32_t colours[2] = {0xFFFFFF, 0x000000};
  constexpr png::resolution dpi240 = {9449, 9449, true};  // 240 / 0.0254 = 9448.8 a metre
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(escp::PAGEW) * escp::PAGEH, 0);
  for (int y = 0; y < escp::PAGEH; y++)
    for (int x = 0; x < escp::PAGEW; x++)
      if (page.at(x, y)) pixels[static_cast<std::size_t>(y) * escp::PAGEW + x] = 1;
  return png::writepalette(path, pixels.data(), escp::PAGEW, escp::PAGEH, colours, 2, dpi240, error);
}

}  // namespace pagepng
