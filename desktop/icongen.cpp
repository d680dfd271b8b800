// icongen DIR [SIZE]...: writes the icon at every size of the icon theme, or at the sizes given (the
// page's manifest wants 192 and 512), as DIR/NxN/apps/tintora.png.
#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <iostream>
#include <string>
#include "host/png.h"
#include "window/icon.h"

int main(int argc, char** argv) {
  std::vector<int> sizes(std::begin(icon::sizes), std::end(icon::sizes));
  if (argc > 2) sizes.clear();
  for (int i = 2; i < argc; i++) sizes.push_back(std::atoi(argv[i]));
  if (argc < 2 || std::find_if(sizes.begin(), sizes.end(), [](int n) { return n < 1 || n > 4096; }) != sizes.end()) {
    std::cerr << "usage: icongen DIR [SIZE]...\n";
    return 2;
  }
  for (int n : sizes) {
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
