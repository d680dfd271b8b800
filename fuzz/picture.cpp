// Any bytes as a picture file, loaded the way F6 loads one.
#include "files/files.h"
#include "fuzz/front.h"
#include "pc/bios.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::reset();
  fuzz::memorydisk();
  fuzz::put("f.pcs", data, size);
  pc::setvideomode(16);
  fuzz::typed("f\r");
  tintora::frestore();
  return 0;
}
