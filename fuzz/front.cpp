// The front end of the fuzz targets: keys queued by the target, files on a disk in memory; a key
// asked for beyond them is a fault (the reader would be waiting for input it was never given).
#include <cstdio>
#include <cstdlib>
#include "fuzz/front.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace pc {

void fe_wait() {
  std::fprintf(stderr, "fuzz: the program waited for a key\n");
  std::abort();
}
void fe_poll() {}
void fe_delay(int) {}
void fe_idle(int) {}

}  // namespace pc

namespace fuzz {

void memorydisk() {
  pc::disk = pc::drive::memory;
  pc::memoryfiles.clear();
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
}

void put(const char* name, const std::uint8_t* data, std::size_t size) {
  pc::memoryfiles[name].assign(data, data + size);
}

void typed(const char* text) {
  for (const char* c = text; *c; c++) pc::pushkey(static_cast<std::uint8_t>(*c));
}

}  // namespace fuzz
