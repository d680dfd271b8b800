// The system's printers behind a printer port (--lpt1 cups, --lpt1 cups:QUEUE): the printer sinks
// (host/sinks.cpp) hand each printout over whole to a spooler, which finds the queue and sends the
// printouts in the background, so that the program never waits for it. The window and the runner
// link one in (host/cups.cpp); a program without one has no such printers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace spool {

// Whether a sink's path names the system's printers: "cups", or "cups:QUEUE"; queue is then set
// (empty for the default queue).
bool named(const std::string& path, std::string& queue);

enum class found { unknown, yes, no };

struct spooler {
  // Called when a printer's sink opens, and again before a printout when the queue was not found:
  // begins, in the background, to find the queue (empty: the default one) and whether it takes raw data.
  void (*look)(int printer, const std::string& queue);
  // What the last look found: unknown while it goes on.
  found (*state)(int printer);
  // The queue's name, once found (the default queue's own name), else as it was asked for.
  std::string (*name)(int printer);
  // Hands over a printout, the printer's bytes: sent in the background.
  void (*send)(int printer, std::vector<std::uint8_t> bytes);
  // Called at exit: waits, at most seconds, for the printouts handed over to be sent.
  void (*finish)(double seconds);
};

// The spooler linked in, or nullptr.
extern const spooler* system;

}  // namespace spool
