// tintora-replay: runs the program from its start on the keys of a script (or of a shared link), with
// a virtual clock, and writes the screen, the text cells and the cursor state when the script is used
// up; and, as it goes, a timelapse of the session.
#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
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
#include "host/cups.h"
#include "host/display.h"
#include "host/png.h"
#include "host/script.h"
#include "host/screentext.h"
#include "host/share.h"
#include "host/timelapse.h"
#include "host/startup.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/listen.h"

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
std::string pngout, shown, raw, text, state, here, sharepath;
bool linked = false;       // the session came from a link: its journal runs again from power-on

// --- The timelapse: a frame at the rest after every step (and at the first), or every N keys --------

long every = 0;             // keys between frames, or 0 for a frame a step
bool lapsing = false;       // a timelapse is being written
bool steppedsince = false;  // a step ended since the last rest
bool restedyet = false;
bool halfkey = false;       // the 0 of an extended key was read
std::uint64_t keysread = 0;
std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> lastframe{};

// What the session hears of itself: a run again after Undo or Redo repeats what was heard live, but
// a link's session is all a run again.
bool heard() { return lapsing && (linked || !pc::rerunning()); }

void shoot() {
  pc::screenshot(lastframe);
  timelapse::frame(lastframe.data());
}

pc::listener lapse = [] {
  pc::listener l;
  l.rest = [](bool, bool) {
    if (!heard() || every) return;
    if (!restedyet || steppedsince) shoot();
    restedyet = true;
    steppedsince = false;
  };
  l.step = [] {
    if (heard()) steppedsince = true;
  };
  l.key = [](std::uint8_t code) {
    if (!heard()) return;
    if (code == 0 && !halfkey) {
      halfkey = true;
      return;
    }
    halfkey = false;
    if (every && keysread % static_cast<std::uint64_t>(every) == 0) shoot();
    keysread++;
  };
  return l;
}();

// The screen at the end is the last frame, unless the last one already shows it.
bool endlapse() {
  if (!lapsing) return true;
  lapsing = false;
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> now;
  pc::screenshot(now);
  if (timelapse::frames() == 0 || now != lastframe) timelapse::frame(now.data());
  std::string error;
  if (timelapse::close(error)) return true;
  std::cerr << "tintora-replay: " << error << "\n";
  return false;
}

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

// A link to the session so far, its part from #s= on.
bool sharelink() {
  if (sharepath.empty()) return true;
  return writefile(sharepath, share::make(journal::shared()) + "\n");
}

// The outputs of the end: exits 1 when any could not be written.
void outputs() {
  const bool ok = endlapse() && sharelink();
  output(pngout, raw, text, state, shown);
  if (!ok) std::exit(1);
}

[[noreturn]] void finish() {
  pc::closeprinters();
  outputs();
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
    if (it.what == script::item::printer) {  // served to the printer as it asks (printed, below)
      next = at;
      continue;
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

// The printers' answers of a recorded session, in order, whatever keys lie between them: with the
// same answers the program runs the same way, its dump stopped by the same key.
script::cursor answers;
bool printed(std::uint8_t& status) {
  script::item it;
  while (items.get(answers, it))
    if (it.what == script::item::printer) {
      status = static_cast<std::uint8_t>(it.value);
      return true;
    }
  return false;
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
      "[OPTION]... SCRIPT | --link URL",
      "Runs Tintora on the keys of SCRIPT (a file, or - for standard input), or of a session shared by a\n"
      "link, and writes what it showed.",
      {{"dir", "DIR", "run with DIR as the program's current directory (default: here)"},
       {"png", "FILE", "write the final screen as a 640 x 350 PNG"},
       {"png-display", "FILE", "write the final screen as the monitor showed it, a 1280 x 960 PNG"},
       {"raw", "FILE", "write the final screen as 224,000 colour bytes, row by row"},
       {"text", "FILE", "write the final text cells as 25 lines of 80 characters"},
       {"state", "FILE", "write the final row, column and t"},
       {"link", "URL", "replay the session of a link (an address with #s=, or a file holding one)"},
       {"share", "FILE", "write a link to the session: its part from #s= on, for the page's address"},
       {"timelapse", "FILE", "write the session as an animated GIF or WebP (by FILE's ending)"},
       {"timelapse-size", "W", "the timelapse W pixels wide, W * 3 / 4 high (default 1280)"},
       {"timelapse-every", "N", "a frame every N keys instead of one after every step"},
       {"journal", "FILE", "write the session's journal to FILE, as the window keeps its own (one left in\n"
                           "                        the window's journal folder is offered back at its next start)"}},
      0, 1};
  for (const options::option& p : startup::printeroptions("DIR")) cmd.options.push_back(p);
  cmd.options.push_back({"printer-busy", "", "printer 1 reports busy"});
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;

  std::string error, wrong;
  linked = o.has("link");
  if (linked == !o.args.empty()) {
    std::cerr << "tintora-replay: give a SCRIPT or --link URL, not " << (linked ? "both" : "neither")
              << " (try 'tintora-replay --help')\n";
    return 2;
  }
  // A link given whole, or a file (- for standard input) that holds one: a long one passes no
  // command line.
  std::string shared, url = o.value("link");
  if (linked && url.find(share::MARK) == std::string::npos) {
    std::string file;
    if (!infile::read(url, share::LINKLIMIT + 65536, file, error)) {
      std::cerr << url << ": cannot read the link: " << error << "\n";
      return 2;
    }
    url = file;
  }
  if (linked && !share::read(url, shared, error)) {
    std::cerr << "tintora-replay: " << error << "\n";
    return 2;
  }
  const std::string path = linked ? "" : o.args[0];
  int line = 0;
  const bool read = linked || infile::lines(path, SCRIPTLIMIT, [&](std::string_view text) {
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
  auto number = [&](const char* name, long lo, long hi, long fallback, long& v) {
    if (!o.has(name)) {
      v = fallback;
      return true;
    }
    const std::string t = o.value(name);
    char* end = nullptr;
    v = std::strtol(t.c_str(), &end, 10);
    if (!t.empty() && *end == 0 && v >= lo && v <= hi) return true;
    std::cerr << "tintora-replay: --" << name << " takes a number from " << lo << " to " << hi << ", not '" << t << "'\n";
    return false;
  };
  long width = 0;
  if (!number("timelapse-size", 4, 16384, 1280, width) || !number("timelapse-every", 1, 100000000, 0, every)) return 2;
  if ((o.has("timelapse-size") || o.has("timelapse-every")) && !o.has("timelapse")) {
    std::cerr << "tintora-replay: --timelapse-size and --timelapse-every go with --timelapse\n";
    return 2;
  }
  if (width % 4) {
    std::cerr << "tintora-replay: --timelapse-size takes a multiple of 4, for the 4:3 shape\n";
    return 2;
  }

  cups::use();
  if (!startup::machine(o, argv[0], here, error)) {
    std::cerr << "tintora-replay: " << error << "\n";
    return 1;
  }
  pc::printerbusy = o.has("printer-busy");
  pc::printerscript = printed;
  pngout = absolute(o.value("png"));
  shown = absolute(o.value("png-display"));
  raw = absolute(o.value("raw"));
  text = absolute(o.value("text"));
  state = absolute(o.value("state"));
  sharepath = absolute(o.value("share"));
  if (linked) {
    std::string problem;
    if (!journal::load(shared, problem) || !problem.empty()) {
      std::cerr << "tintora-replay: the link is damaged: " << (problem.empty() ? "it holds no session" : problem) << "\n";
      return 2;
    }
  }
  if (o.has("timelapse")) {
    if (!timelapse::open(absolute(o.value("timelapse")), static_cast<int>(width), error)) {
      std::cerr << "tintora-replay: " << error << "\n";
      return 1;
    }
    lapsing = true;
    pc::listen(lapse);
  }

  journal::trouble = [](const std::string& text) { std::cerr << "tintora-replay: " << text << "\n"; };
  const std::string kept = o.value("journal");
  if (!kept.empty()) {
    const int fd = ::open(kept.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::cerr << "tintora-replay: cannot write " << kept << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    journal::writeto(fd, kept);
  }
  journal::run(!kept.empty() || linked || undoes() || !sharepath.empty());
  pc::closeprinters();
  std::size_t left = 0;
  script::item it;
  for (script::cursor at = next; items.get(at, it);)
    if (it.what == script::item::key || it.what == script::item::ext) left++;
  if (left) std::cerr << "tintora-replay: the program ended with " << left << " keys left\n";
  outputs();
  return 0;
}
