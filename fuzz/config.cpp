// Any bytes as tintora.cnf, read as F9 reads it before a dump.
#include "fuzz/front.h"
#include "pc/bios.h"
#include "pc/machine.h"
#include "print/print.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pc::reset();
  fuzz::memorydisk();
  fuzz::put("tintora.cnf", data, size);
  pc::setvideomode(16);
  int port = 0;
  std::array<char, 40> name{};
  if (tintora::readconfig(port, name) == 0 && (port < -1 || port == 0 || port > 3)) __builtin_trap();
  return 0;
}
