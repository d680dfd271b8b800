// The picture of the monitor: the screen scaled sharp to 1280 x 960 with each blended colour rounded
// to nearest, as these pictures have always been, and written as an RGB PNG.
#include "host/display.h"
#include "host/png.h"
#include "host/scale.h"
#include "pc/machine.h"

namespace display {

std::vector<std::uint8_t> fourbythree(const std::uint8_t* screen) {
  scale::view v = scale::layout(WIDTH, HEIGHT, scale::rounding::nearest);
  scale::rows all;
  all.set();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT);  // 0xRRGGBB, as the palette
  std::vector<scale::span> wrote;
  scale::sharp(v, screen, pc::palette, all, reinterpret_cast<std::uint8_t*>(pixels.data()), WIDTH * 4, wrote);
  std::vector<std::uint8_t> out(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); i++) {
    out[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    out[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    out[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  return out;
}

bool write(const std::string& path, const std::uint8_t* screen, std::string& error) {
  const std::vector<std::uint8_t> rgb = fourbythree(screen);
  return png::writergb(path, rgb.data(), WIDTH, HEIGHT, error);
}

}  // namespace display
