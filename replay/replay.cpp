// tintora-replay: runs the program from its start on the keys of a script, with a virtual clock,
// and writes the screen, the text cells and the cursor state when the script is used up.
#include <unistd.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include "host/infile.h"
#include "journal/journal.h"
#include "host/options.h"
#include "host/outfile.h"
#include "host/display.h"
#include "host/png.h"
#include "host/script.h"
#include "host/screentext.h"
#include "host/startup.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace {

constexpr std::size_t SCRIPTLIMIT = 1u << 30;  // bytes of script read at most

script::list items;
script::cursor next;       // where the next script item is
std::uint64_t base = 0;    // program clock when the last key was handed over
std::uint64_t waited = 0;  // waits since then
bool done = false;         // every item handed over
std::uint64_t empties = 0; // kbhit calls since then that found no key
long polls = -1;           // how many the next key waits for (polls:N), or -1
bool restarted = false;    // an Undo or Redo took effect: the program ran again to where it is now
std::string pngout, shown, raw, text, state, here;

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return here + "/" + path;
}

bool writefile(const std::string& path, const std::string& bytes) {
  std::string error;
  if (outfile::write(path, bytes, error)) return true;
  std::cerr << "tintora-replay: " << error << "\n";
  return false;
}

void output(const std::string& pngpath, const std::string& rawpath, const std::string& textpath,
            const std::string& statepath, const std::string& displaypath = "") {
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> screen;
  if (!pngpath.empty() || !rawpath.empty() || !displaypath.empty()) pc::screenshot(screen);
  std::string error;
  bool ok = true;
  if (!pngpath.empty() && !png::writeindexed(pngpath, screen.data(), pc::SCREENW, pc::SCREENH, error)) {
    std::cerr << "tintora-replay: " << error << "\n";
    ok = false;
  }
  if (!displaypath.empty() && !display::write(displaypath, screen.data(), error)) {
    std::cerr << "tintora-replay: " << error << "\n";
    ok = false;
  }
  if (!rawpath.empty() && !writefile(rawpath, std::string(screen.begin(), screen.end()))) ok = false;
  if (!textpath.empty()) {
    ok = writefile(textpath, screentext::all()) && ok;
  }
  if (!statepath.empty()) {
    std::ostringstream s;
    s << "row " << tintora::row << "\ncolumn " << tintora::column << "\nt " << tintora::t << "\n";
    ok = writefile(statepath, s.str()) && ok;
  }
  if (!ok) {
    std::cerr << "tintora-replay: cannot write the outputs\n";
    std::exit(1);
  }
}

void snap(const std::string& prefix) {
  const std::string p = absolute(prefix);
  output(p + ".png", p + ".raw", p + ".txt", p + ".state");
}

[[noreturn]] void finish() {
  pc::closeprinters();
  output(pngout, raw, text, state, shown);
  std::exit(0);
}

// Where the program looks for a key: a blocking getch, a kbhit, or a pause of the title page.
enum class look { wait, poll, pause };

// Hands over what is due at the program clock: waits add up, snaps are written, and the next key goes
// into the ring. When the program blocks (wait), the clock runs on to the next item's time. A key
// with a count of polls goes to the kbhit after that many found nothing, or to a getch before it, as
// it was read live; never to a pause, which would hand it to an earlier kbhit.
void feed(look where) {
  if (restarted) {
    base = pc::clock;
    waited = 0;
    empties = 0;
    restarted = false;
  }
  script::item it;
  for (script::cursor at = next; !done; at = next) {
    if (!items.get(at, it)) {
      done = true;
      return;
    }
    if (it.what == script::item::wait || it.what == script::item::polls) {
      if (it.what == script::item::wait) waited += it.value;
      else polls = it.value;
      next = at;
      continue;
    }
    // Undo and Redo wait for the program to look for a key; at a command loop they take effect (the
    // program runs again, and this is not come back to), at a prompt or in a tool they are dropped.
    if (it.what == script::item::undo || it.what == script::item::redo) {
      if (where != look::wait && !journal::begun()) {  // on the title page: nothing to take back
        next = at;
        continue;
      }
      if (where != look::wait) return;
      next = at;
      restarted = true;
      if (it.what == script::item::undo) journal::undo();
      else journal::redo();
      restarted = false;
      continue;
    }
    const std::uint64_t due = base + waited;
    if (due > pc::clock) {
      if (where != look::wait) return;
      pc::clock = due;
    }
    if (it.what != script::item::snap && polls >= 0 && where != look::wait &&
        (where == look::pause || empties < static_cast<std::uint64_t>(polls)))
      return;
    next = at;
    if (it.what == script::item::snap) {
      snap(items.prefixes[it.value]);
      continue;
    }
    if (it.what == script::item::ext) pc::pushkey(0);
    pc::pushkey(static_cast<std::uint8_t>(it.value));
    base = pc::clock;
    waited = 0;
    empties = 0;
    polls = -1;
    return;
  }
}

// Whether the script takes steps back: only then is the journal kept that Undo and Redo work on.
bool undoes() {
  script::item it;
  for (script::cursor at; items.get(at, it);)
    if (it.what == script::item::undo || it.what == script::item::redo) return true;
  return false;
}

}  // namespace

namespace pc {

void fe_wait() {
  feed(look::wait);
  if (!keywaiting()) finish();
}

void fe_poll() {
  feed(look::poll);
  if (!keywaiting()) empties++;
}

void fe_delay(int) {
  feed(look::pause);
  if (done && !keywaiting()) finish();
}

// The program's clock runs on at once, unless the printer waits for a sink on the host: that takes
// the time it takes.
void fe_idle(int ms) {
  if (sinkwaiting()) usleep(static_cast<useconds_t>(ms) * 1000);
}

}  // namespace pc

int main(int argc, char** argv) {
  options::parsed o;
  options::command cmd = {
      "tintora-replay",
      "[OPTION]... SCRIPT",
      "Runs Tintora on the keys of SCRIPT (a file, or - for standard input) and writes what it showed.",
      {{"dir", "DIR", "run with DIR as the program's current directory (default: here)"},
       {"png", "FILE", "write the final screen as a 640 x 350 PNG"},
       {"png-display", "FILE", "write the final screen as the monitor showed it, a 1280 x 960 PNG"},
       {"raw", "FILE", "write the final screen as 224,000 colour bytes, row by row"},
       {"text", "FILE", "write the final text cells as 25 lines of 80 characters"},
       {"state", "FILE", "write the final row, column and t"}},
      1};
  for (const options::option& p : startup::printeroptions("DIR")) cmd.options.push_back(p);
  cmd.options.push_back({"printer-busy", "", "printer 1 reports busy"});
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;

  const std::string path = o.args[0];
  std::string error, wrong;
  int line = 0;
  const bool read = infile::lines(path, SCRIPTLIMIT, [&](std::string_view text) {
    return script::parseline(text, ++line, items, wrong);
  }, error);
  if (!wrong.empty()) {
    std::cerr << path << ":" << wrong << "\n";
    return 2;
  }
  if (!read) {
    std::cerr << path << ":0: cannot read the script: " << error << "\n";
    return 2;
  }

  if (!startup::machine(o, argv[0], here, error)) {
    std::cerr << "tintora-replay: " << error << "\n";
    return 1;
  }
  pc::printerbusy = o.has("printer-busy");
  pngout = absolute(o.value("png"));
  shown = absolute(o.value("png-display"));
  raw = absolute(o.value("raw"));
  text = absolute(o.value("text"));
  state = absolute(o.value("state"));

  journal::trouble = [](const std::string& text) { std::cerr << "tintora-replay: " << text << "\n"; };
  journal::run(undoes());
  pc::closeprinters();
  std::size_t left = 0;
  script::item it;
  for (script::cursor at = next; items.get(at, it);)
    if (it.what == script::item::key || it.what == script::item::ext) left++;
  if (left) std::cerr << "tintora-replay: the program ended with " << left << " keys left\n";
  output(pngout, raw, text, state, shown);
  return 0;
}
