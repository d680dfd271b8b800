// The keyboard ring that the front ends fill and getch/kbhit empty, the program's clock, and the
// program's word on where it is in the session.
#include "pc/keyboard.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/session.h"
#include "pc/timer.h"

namespace pc {

std::uint64_t clock = 0;
void (*keytap)(std::uint8_t code) = nullptr;
void (*emptytap)() = nullptr;
void (*resttap)(bool plain) = nullptr;
void (*steptap)() = nullptr;
const frontend* standin = nullptr;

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
  if (!keywaiting()) flushprinters();
  while (!keywaiting()) standin ? standin->wait() : fe_wait();
  const std::uint8_t code = ring[head];
  head = (head + 1) % KEYRING;
  if (keytap) keytap(code);
  return code;
}

int kbhit() {
  if (!keywaiting()) {
    flushprinters();
    standin ? standin->poll() : fe_poll();
    if (!keywaiting() && emptytap) emptytap();
  }
  return keywaiting() ? 1 : 0;
}

void delay(int ms) {
  if (ms <= 0) return;
  clock += static_cast<std::uint64_t>(ms);
  flushprinters();
  standin ? standin->delay(ms) : fe_delay(ms);
}

std::uint32_t ticks() { return static_cast<std::uint32_t>(clock); }

void idle(int ms) {
  if (ms <= 0) return;
  clock += static_cast<std::uint64_t>(ms);
  flushprinters();
  standin ? standin->idle(ms) : fe_idle(ms);
}

void rest(bool plain) {
  if (resttap) resttap(plain);
}

void stepped() {
  if (steptap) steptap();
}

}  // namespace pc
