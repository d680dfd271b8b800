// The front end of the fuzz targets: keys queued by the target; a key asked for beyond them is a
// fault (the reader would be waiting for input it was never given).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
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

void workdir() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/tintora-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
}

void put(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

void typed(const char* text) {
  for (const char* c = text; *c; c++) pc::pushkey(static_cast<std::uint8_t>(*c));
}

}  // namespace fuzz
