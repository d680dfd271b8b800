// The picture of the monitor and thumbnails of pictures and blocks written as RGB PNGs.
#include "host/display.h"
#include "host/png.h"
#include "pc/machine.h"

namespace display {

bool write(const std::string& path, const std::uint8_t* screen, std::string& error) {
  const std::vector<std::uint8_t> rgb = fourbythree(screen);
  return png::writergb(path, rgb.data(), WIDTH, HEIGHT, error);
}

bool thumbnail(const std::string& path, const std::uint8_t* indexes, int w, int h, int size, std::string& error) {
  int outw = 0, outh = 0;
  thumbsize(w, h, size, outw, outh);
  const std::vector<std::uint8_t> rgb = shown(indexes, w, h, outw, outh);
  return png::writergb(path, rgb.data(), outw, outh, error, true);
}

}  // namespace display
