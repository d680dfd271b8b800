// The front end of the unit tests: keys queued by the test, and an exception when the program asks
// for a key the test did not give.
#include "tests/front.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace harness {

void keys(const std::vector<int>& codes) {
  for (int c : codes) pc::pushkey(static_cast<std::uint8_t>(c));
}

bool tillnokeys(const std::function<void()>& f) {
  try {
    f();
  } catch (const nokeys&) {
    return true;
  }
  return false;
}

void (*source)() = nullptr;
void (*polled)() = nullptr;
void (*idled)() = nullptr;

}  // namespace harness

namespace pc {

void fe_wait() {
  if (harness::source) harness::source();
  if (!keywaiting()) throw harness::nokeys();
}
void fe_poll() {
  if (harness::polled) harness::polled();
}
void fe_delay(int) {}
void fe_idle(int) {
  if (harness::idled) harness::idled();
}

}  // namespace pc
