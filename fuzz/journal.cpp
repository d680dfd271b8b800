// Any bytes as the journal of a session that did not end cleanly, brought back the way the window
// brings one back: whether to ask read from its end, then read up to its damage, its checkpoints on
// disk decoded and checked, and the program run from the last good one (or power-on) on what was
// read. The program then looking for a live key ends the run.
#include <cstdlib>
#include <string>
#include "journal/journal.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace {

struct live {};

// A key held back for many polls keeps the title page going for as long, one banner colour a poll,
// as a user who waits there for days would; such journals say nothing new and only take time.
bool longwait(const std::string& text) {
  for (std::size_t i = text.find("polls:"); i != std::string::npos; i = text.find("polls:", i + 1))
    if (std::strtol(text.c_str() + i + 6, nullptr, 10) > 10000) return true;
  return false;
}

}  // namespace

namespace pc {

void fe_wait() { throw live(); }
void fe_poll() { throw live(); }
void fe_delay(int) {}
void fe_idle(int) {}

}  // namespace pc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (longwait(text)) return 0;
  pc::disk = pc::drive::memory;
  pc::memoryfiles.clear();
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
  const int says = journal::endsays(text);
  if (says < -1 || says > 1) std::abort();
  std::string problem;
  if (!journal::load(text, problem)) return 0;
  try {
    journal::run();
  } catch (const live&) {
  }
  return 0;
}
