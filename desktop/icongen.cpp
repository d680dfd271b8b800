// icongen DIR: writes the icon at every size of the icon theme as DIR/NxN/apps/tintora.png.
#include <sys/stat.h>
#include <iostream>
#include <string>
#include "host/png.h"
#include "window/icon.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: icongen DIR\n";
    return 2;
  }
  for (int n : icon::sizes) {
    // Few colours: written as a palette image, as the screen's PNGs are.
    const std::vector<std::uint32_t> rgb = icon::draw(n);
    std::vector<std::uint32_t> colours;
    std::vector<std::uint8_t> index(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); i++) {
      std::size_t c = 0;
      while (c < colours.size() && colours[c] != rgb[i]) c++;
      if (c == colours.size()) colours.push_back(rgb[i]);
      index[i] = static_cast<std::uint8_t>(c);
    }
    std::string error;
    std::string path = argv[1];
    for (const std::string& part : {"/" + std::to_string(n) + "x" + std::to_string(n), std::string("/apps")}) {
      path += part;
      mkdir(path.c_str(), 0777);
    }
    path += "/tintora.png";
    if (!png::writepalette(path, index.data(), n, n, colours.data(), static_cast<int>(colours.size()), {1, 1, false},
                           error)) {
      std::cerr << "icongen: " << error << "\n";
      return 1;
    }
  }
  return 0;
}
