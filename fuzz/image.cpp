// Any bytes as an image for tintora-convert: read through the image reader, then made into a small
// block the way the converter makes one, so that whatever the reader hands out is used.
#include <string>
#include "convert/fit.h"
#include "convert/images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  convert::rgba image;
  std::string error;
  if (!convert::readimage(std::string(reinterpret_cast<const char*>(data), size), image, error)) return 0;
  convert::choices c;
  c.half = convert::MINHALF;
  c.colour = convert::dither::diffuse;
  int a = 0;
  std::string note;
  convert::toblock(image, c, a, note);
  return 0;
}
