// The keyboard ring that the front ends fill and getch/kbhit empty.
#include "pc/keyboard.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace pc {

namespace {
std::array<std::uint8_t, KEYRING> ring{};
int head = 0, tail = 0;  // head: next code to read; tail: next free slot
}  // namespace

bool pushkey(std::uint8_t code) {
  const int next = (tail + 1) % KEYRING;
  if (next == head) return false;
  ring[tail] = code;
  tail = next;
  return true;
}

bool pushext(std::uint8_t scan) {
  if ((tail + 2) % KEYRING == head || (tail + 1) % KEYRING == head) return false;
  return pushkey(0) && pushkey(scan);
}

bool keywaiting() { return head != tail; }

void clearkeys() { head = tail = 0; }

int getch() {
  if (!keywaiting()) endprintouts();
  while (!keywaiting()) from().wait();
  const std::uint8_t code = ring[head];
  head = (head + 1) % KEYRING;
  reportkey(code);
  return code;
}

int kbhit() {
  if (!keywaiting()) {
    flushprinters();
    from().poll();
    if (!keywaiting()) reportempty();
  }
  return keywaiting() ? 1 : 0;
}

}  // namespace pc
