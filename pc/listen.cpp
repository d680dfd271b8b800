// The listeners that hear the PC's reports, in a fixed table.
#include "pc/listen.h"
#include <array>

namespace pc {

namespace {

// Slots below listening hold distinct, non-null pointers and the rest are null, which lets each
// call through them without a test.
std::array<const listener*, 8> listeners{};
int listening = 0;  // entries of listeners in use

// The count is read again on every round, so a listener added from inside a callback hears the
// report under way too.
template <typename call>
void each(call&& c) {
  for (int i = 0; i < listening; i++) c(*listeners[static_cast<std::size_t>(i)]);
}

}  // namespace

void (*memorywatcher)(std::uint16_t offset, std::uint8_t value) = nullptr;

void watchmemory(void (*f)(std::uint16_t offset, std::uint8_t value)) { memorywatcher = f; }

void listen(const listener& l) {
  // Sameness goes by address: registering an object twice changes nothing, so it hears a report
  // once and one unlisten removes it.
  for (int i = 0; i < listening; i++)
    if (listeners[static_cast<std::size_t>(i)] == &l) return;
  // With all eight slots taken, the new listener is left out and the caller gets no sign of it.
  if (listening < static_cast<int>(listeners.size())) listeners[static_cast<std::size_t>(listening++)] = &l;
}

void unlisten(const listener& l) {
  for (int i = 0; i < listening; i++)
    if (listeners[static_cast<std::size_t>(i)] == &l) {
      // Closes the gap in order: with A, B, C and B leaving, C moves to slot 1 and slot 2 becomes
      // null.
      for (int j = i + 1; j < listening; j++) listeners[static_cast<std::size_t>(j - 1)] = listeners[static_cast<std::size_t>(j)];
      listeners[static_cast<std::size_t>(--listening)] = nullptr;
      return;
    }
}

// getch calls this after taking the code off the ring, so keywaiting() here tells only of later
// keys.
void reportkey(std::uint8_t code) {
  each([&](const listener& l) { if (l.key) l.key(code); });
}

// kbhit gets here only if the ring is still empty after its poll.
void reportempty() {
  each([](const listener& l) { if (l.empty) l.empty(); });
}

void reportrest(bool line, bool pending) {
  each([&](const listener& l) { if (l.rest) l.rest(line, pending); });
}

void reportstep() {
  each([](const listener& l) { if (l.step) l.step(); });
}

void reportanswer(service s, int result, const std::uint8_t* bytes, int count) {
  each([&](const listener& l) { if (l.answer) l.answer(s, result, bytes, count); });
}

void reportclosed(const char* name, bool written) {
  each([&](const listener& l) { if (l.closed) l.closed(name, written); });
}

void reportprinted(int printer, int count) {
  each([&](const listener& l) { if (l.printed) l.printed(printer, count); });
}

void reportprintout(int printer, const char* where, long bytes) {
  each([&](const listener& l) { if (l.printout) l.printout(printer, where, bytes); });
}

}  // namespace pc
