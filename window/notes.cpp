// What the window says it did, in a note over the picture (drawn by the window, never into the
// program's screen): where a dump's bytes went, once the dump is over, and at the first starts the
// key that opens the key card, until that card has been opened once.
#include <unistd.h>
#include <array>
#include <fstream>
#include "host/folders.h"
#include "pc/listen.h"
#include "window/window.h"

namespace window {

namespace {

bool begun = false;           // the command loop has rested once: the drawing screen is up
constexpr const char* hint = "Shift+F1: all keys";

// Kept where the journals are; its being there is all it says.
std::string seenfile() { return folders::tintorastate() + "/key-card-seen"; }

// The drawing screen is up.
void rested(bool, bool) {
  if (begun) return;
  begun = true;
  if (access(seenfile().c_str(), F_OK) != 0) tell(hint);
}

// A dump is over: where its bytes went (the sink's path, or the system's queue by name).
void printedout(int, const char* where, long bytes) { tell(printednote(where, bytes)); }

// 32576 as 32,576.
std::string grouped(long n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); i++) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string printednote(const std::string& sink, long count) {
  if (sink == "cups") return "Sent to the default printer";
  if (sink.rfind("cups:", 0) == 0) return "Sent to the printer \"" + sink.substr(5) + "\"";
  // A file in the folder Tintora works in is named as the program names it.
  std::string name = sink;
  std::array<char, 4096> cwd{};
  if (getcwd(cwd.data(), cwd.size())) {
    const std::string here = std::string(cwd.data()) + "/";
    if (name.rfind(here, 0) == 0 && name.size() > here.size()) name = name.substr(here.size());
  }
  return "Printed to " + name + " (" + grouped(count) + (count == 1 ? " byte)" : " bytes)");
}

void cardseen() {
  if (note == hint) tell("");
  if (access(seenfile().c_str(), F_OK) == 0) return;
  std::string error;
  // Not remembered when it cannot be: the note comes again, which is all that is lost.
  if (folders::makefolders(folders::tintorastate(), 0700, error)) std::ofstream(seenfile()).flush();
}

void notes() {
  static pc::listener ears;
  ears.printout = printedout;
  ears.rest = rested;
  pc::listen(ears);
}

}  // namespace window
