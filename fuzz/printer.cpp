// Any bytes as a printer definition file, read as the grey-shade dump reads it.
#include "fuzz/front.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "print/print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::reset();
  fuzz::memorydisk();
  fuzz::put("f.pdf", data, size);
  pc::setvideomode(16);
  std::array<std::uint8_t, 4> codes{};
  tintora::readcodes("f.pdf", codes, 4);
  return 0;
}
