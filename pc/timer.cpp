// The program's clock: it moves only while the program pauses or idles, so a session repeated on the
// same keys keeps the same time.
#include "pc/timer.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace pc {

std::uint64_t clock = 0;

void delay(int ms) {
  if (ms <= 0) return;
  clock += static_cast<std::uint64_t>(ms);
  flushprinters();
  from().delay(ms);
}

std::uint32_t ticks() { return static_cast<std::uint32_t>(clock); }

void idle(int ms) {
  if (ms <= 0) return;
  clock += static_cast<std::uint64_t>(ms);
  flushprinters();
  from().idle(ms);
}

}  // namespace pc
