// Any bytes as a block file, pasted the way F8 pastes one, at a place where a block of the largest
// half-size fits.
#include "files/files.h"
#include "fuzz/front.h"
#include "pc/bios.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::reset();
  fuzz::memorydisk();
  fuzz::put("f.cat", data, size);
  pc::setvideomode(16);
  fuzz::typed("f\r");
  tintora::brestore(320, 183);
  return 0;
}
