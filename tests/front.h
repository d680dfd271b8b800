// Unit tests drive the program's routines in this process: queue keys, then call the routine.
#pragma once
#include <functional>
#include <stdexcept>
#include <vector>

namespace harness {

// Thrown when the program waits for a key and none is queued.
struct nokeys : std::runtime_error {
  nokeys() : std::runtime_error("the program asked for a key the test did not give") {}
};

// Runs f (the program, or the session core around it) until it asks for a key the test did not give:
// true then, false when f returned first.
bool tillnokeys(const std::function<void()>& f);

// Queues codes for getch; an extended key is 0 followed by its scan code.
void keys(const std::vector<int>& codes);

// When set, called whenever the program waits for a key and none is queued: it queues more, or
// leaves the ring empty to end the test with nokeys.
extern void (*source)();
// When set, called whenever the program checks the keyboard and none is queued (the title page, a dump).
extern void (*polled)();
// When set, called whenever the program lets time pass while a printer is busy.
extern void (*idled)();

}  // namespace harness
