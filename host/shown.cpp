// The picture of the monitor: the screen scaled sharp to 1280 x 960 (or any size) with each blended
// colour rounded to nearest, as these pictures have always been; thumbnails of pictures and blocks,
// the same at a size of the caller's. Apart from the PNG files, for the page, which has no libpng.
#include <algorithm>
#include "host/display.h"
#include "host/scale.h"
#include "pc/machine.h"

namespace display {

std::vector<std::uint8_t> shown(const std::uint8_t* indexes, int w, int h, int outw, int outh) {
  const int k = std::max({1, (w + outw - 1) / outw, (h + outh - 1) / outh});
  const int sw = outw * k, sh = outh * k;
  scale::view v = scale::layout(sw, sh, scale::rounding::nearest, w, h);
  scale::rows all;
  all.set();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(sw) * sh);  // 0xRRGGBB, as the palette
  std::vector<scale::span> wrote;
  scale::sharp(v, indexes, pc::palette, all, reinterpret_cast<std::uint8_t*>(pixels.data()), sw * 4, wrote);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outw) * outh * 3);
  const auto n = static_cast<std::uint32_t>(k * k);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(outw) * 3);
  for (int y = 0; y < outh; y++) {
    std::fill(sums.begin(), sums.end(), 0);
    for (int j = 0; j < k; j++) {
      const std::uint32_t* row = &pixels[static_cast<std::size_t>(y * k + j) * sw];
      for (int x = 0; x < sw; x++) {
        std::uint32_t* s = &sums[static_cast<std::size_t>(x / k) * 3];
        s[0] += row[x] >> 16 & 0xFF;
        s[1] += row[x] >> 8 & 0xFF;
        s[2] += row[x] & 0xFF;
      }
    }
    std::uint8_t* o = &out[static_cast<std::size_t>(y) * outw * 3];
    for (std::size_t i = 0; i < sums.size(); i++) o[i] = static_cast<std::uint8_t>((sums[i] + n / 2) / n);
  }
  return out;
}

std::vector<std::uint8_t> fourbythree(const std::uint8_t* screen) {
  return shown(screen, pc::SCREENW, pc::SCREENH, WIDTH, HEIGHT);
}

void thumbsize(int w, int h, int size, int& outw, int& outh) {
  // An EGA pixel is 35 wide for 48 high (640 of them across 4, 350 down 3).
  const long across = 35L * w, down = 48L * h;
  outw = across >= down ? size : static_cast<int>(std::max(1L, (size * across + down / 2) / down));
  outh = across >= down ? static_cast<int>(std::max(1L, (size * down + across / 2) / across)) : size;
}

}  // namespace display
