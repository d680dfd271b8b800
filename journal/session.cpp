// The session core: the program run from power-on and again, the journal of the live session kept
// from the PC's reports, the undo and redo moves on it, and the journal written to the store.
#include "journal/journal.h"
#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>
#include "journal/again.h"
#include "journal/rerun.h"
#include "journal/store.h"
#include "journal/tape.h"
#include "journal/text.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace journal {

void (*trouble)(const std::string& text) = nullptr;
void (*ending)() = nullptr;

namespace {

session now;
bool keeping = true;      // the session is kept for undo and redo
bool resting = false;     // the program waits at a command loop for a command
bool restedyet = false;   // it has done so since it last started
bool steppedyet = false;  // a step ended since the last rest
std::size_t clearat = 0;  // tape position at the last rest with no point pending
std::size_t stepbegin = 0;  // where the step that ended since the last rest began
bool half = false;        // the 0 of an extended key has been read, its scan code not yet
int empties = 0;          // kbhit calls since the last key that found none
std::uint64_t last = 0;   // program clock at the last key
int turned = 0;           // an undo (1) or a redo (2) is under way, for the watchers once the program is live

std::array<const watcher*, 4> watchers{};
int watching = 0;

// --- Writing ---------------------------------------------------------------------------------------

struct sink {
  int fd;
  std::string name;
  bool failed = false;
  std::size_t bytes = 0;  // written to it so far
  std::size_t atkey = 0;  // before the first key after the last rest
};
std::vector<sink> sinks;       // written besides the store (tests, benchmarks)
bool stored = false;           // the store holds this session's journal
std::size_t written = 0;       // tape events written out
std::size_t markswritten = 0;  // marks written out
text::contents inked;          // the bytes of answers written out whole so far
std::size_t storedbytes = 0;   // of the store's journal

// Where the first key after the last rest came, for taking back the keys that ended the program:
// saved as that key is heard live (fresh from the rest on), so the journal can be cut back to the
// byte before it and the next key's wait and polls counted as they would have been.
struct beforekey {
  bool live = false;  // heard live since the last rest
  std::size_t bytes = 0;  // the store's journal before it
  std::uint64_t last = 0;
  int empties = 0;
};
beforekey firstkey;
bool fresh = false;          // no key heard since the last rest
std::size_t restat = 0;      // tape position at the last rest
bool cameback = false;       // the program's end is being taken back: ask the front end once live
beforekey backto;            // what the session goes on from then

void say(const std::string& text) {
  if (trouble) trouble(text);
}

void put(sink& k, const std::string& text) {
  std::size_t done = 0;
  while (!k.failed && done < text.size()) {
    const ssize_t n = ::write(k.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      k.failed = true;
      say("cannot write " + k.name + ": " + std::strerror(n < 0 ? errno : ENOSPC) + "; the session goes on without it");
    }
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  k.bytes += done;
}

void tostore(const std::string& text) {
  std::string error;
  if (!stored) return;
  if (!store::append(text, error)) {
    stored = false;
    say(error);
    return;
  }
  storedbytes += text.size();
}

void putall(const std::string& text) {
  for (sink& k : sinks) put(k, text);
  tostore(text);
}

// The text of the tape from event from and mark marked on (both moved to the end), each answer's
// bytes written whole once in held; waits false leaves the waits out.
std::string textfrom(std::size_t& from, std::size_t& marked, text::contents& held, bool waits) {
  std::string text;
  const reel& tape = now.tape;
  for (std::size_t i = from; i <= tape.size(); i++) {
    for (; marked < now.marks.size() && now.marks[marked] <= i; marked++) text += text::markline(now, marked);
    if (i == tape.size()) break;
    const event& e = tape[i];
    text += e.key ? text::keyline(e.codes.data(), e.n, waits ? e.wait : 0, e.polls) : text::answerline(e, held);
  }
  from = tape.size();
  return text;
}

// The text of what has not been written out yet: keys, answers and the marks where steps ended.
std::string unwritten() { return textfrom(written, markswritten, inked, true); }

void flush() {
  const std::string text = unwritten();
  if (!text.empty()) putall(text);
}

// --- What the PC reports ---------------------------------------------------------------------------

void heardkey(std::uint8_t code) {
  resting = false;
  if (pc::rerunning() || !keeping) return;
  if (fresh) {
    fresh = false;
    flush();  // what came before the key (a printer's last answers at the wait) stays
    firstkey = {true, storedbytes, last, empties};
    for (sink& k : sinks) k.atkey = k.bytes;
  }
  if (code == 0 && !half) {
    half = true;
    return;
  }
  event e;
  e.n = half ? 2 : 1;
  e.codes = half ? std::array<std::uint8_t, 2>{0, code} : std::array<std::uint8_t, 2>{code, 0};
  half = false;
  e.polls = empties;
  e.wait = pc::clock - last;
  empties = 0;
  last = pc::clock;
  now.tape.push_back(std::move(e));
  flush();
}

void heardempty() {
  if (!pc::rerunning()) empties++;
}

void heardrest(bool line, bool pending) {
  const bool plain = line && !pending;
  rerun::resting(plain);
  if (keeping && !pc::rerunning()) {
    if (now.marks.empty() || steppedyet) {
      mark(now, now.marks.empty() ? now.tape.size() : stepbegin, now.tape.size());
      flush();
    }
    if (plain) rerun::maybecheckpoint(now.tape.size());
  }
  restat = pc::rerunning() ? rerun::position() : now.tape.size();
  if (!pending) clearat = restat;
  fresh = true;
  firstkey.live = false;
  steppedyet = false;
  resting = restedyet = true;
}

void heardstep() {
  if (!steppedyet) stepbegin = clearat;
  steppedyet = true;
}

// What leaves the program is in the journal before the program goes on, so that a session brought
// back neither saves nor prints it again: a closed file replaced the old one (a session that ends
// right after a save has nothing unsaved), and the printer's statuses are written out whenever a
// sink hands bytes on, so that the statuses written are those of the bytes that left. A sink that
// hands on a full block does so while taking a byte whose status comes after: handed has that
// status written out too.
bool handed = false;

void heardanswer(pc::service s, int result, const std::uint8_t* bytes, int count) {
  if (!keeping || pc::rerunning()) return;
  addanswer(now, s, result, bytes, count, written);
  if (s == pc::service::close || (s == pc::service::print && handed)) {
    flush();
    handed = false;
  }
}

void heardprinted(int, int) {
  if (!keeping || pc::rerunning()) return;
  flush();
  handed = true;
}

pc::listener ears = [] {
  pc::listener l;
  l.key = heardkey;
  l.empty = heardempty;
  l.rest = heardrest;
  l.step = heardstep;
  l.answer = heardanswer;
  l.printed = heardprinted;
  return l;
}();

void start() {
  half = resting = restedyet = steppedyet = handed = fresh = false;
  firstkey.live = false;
  clearat = stepbegin = restat = 0;
  empties = 0;
  if (keeping) rerun::start(now);
  else pc::feedfrom(nullptr);
  last = pc::clock;
}

std::string oldname;  // the journal of the session brought back, removed once the new one holds it

}  // namespace

// --- For the run again ------------------------------------------------------------------------------

}  // namespace journal

namespace rerun {

void wentlive() {
  using namespace journal;
  last = pc::clock;
  empties = 0;
  flush();
  if (cameback) {
    cameback = false;
    if (backto.live) {
      last = backto.last;
      empties = backto.empties;
    }
    if (ending) ending();
    for (int i = 0; i < watching; i++)
      if (watchers[static_cast<std::size_t>(i)]->back) watchers[static_cast<std::size_t>(i)]->back();
  }
  for (int i = 0; i < watching; i++)
    if (turned && watchers[static_cast<std::size_t>(i)]->turned) watchers[static_cast<std::size_t>(i)]->turned(turned == 2);
  turned = 0;
}

void nomatch(std::size_t at) {
  using namespace journal;
  const std::size_t keys = keysbefore(now, at);
  now.tape.resize(at);
  drop(at);
  while (!now.marks.empty() && now.marks.back() > at) {
    now.marks.pop_back();
    now.begins.pop_back();
  }
  now.redos.clear();
  written = std::min(written, at);
  markswritten = std::min(markswritten, now.marks.size());
  say("the journal does not fit the program after key " + std::to_string(keys) + "; the session goes on from there");
}

void keepaside(std::vector<std::string>& states) {
  using namespace journal;
  states.assign(static_cast<std::size_t>(watching), "");
  for (int i = 0; i < watching; i++)
    if (watchers[static_cast<std::size_t>(i)]->keep) watchers[static_cast<std::size_t>(i)]->keep(states[static_cast<std::size_t>(i)]);
}

void putaside(const std::vector<std::string>* states) {
  using namespace journal;
  static const std::string none;
  for (int i = 0; i < watching; i++) {
    const auto at = static_cast<std::size_t>(i);
    if (watchers[at]->put) watchers[at]->put(states && at < states->size() ? (*states)[at] : none);
  }
}

}  // namespace rerun

namespace journal {

void watch(const watcher& w) {
  for (int i = 0; i < watching; i++)
    if (watchers[static_cast<std::size_t>(i)] == &w) return;
  if (watching < static_cast<int>(watchers.size())) watchers[static_cast<std::size_t>(watching++)] = &w;
}

void poweron() { rerun::poweron(); }

namespace {

bool busy = false;  // the printer as the front end set it before the first run

// From power-on to the program's end, unless an undo or redo starts it again.
void once() {
  pc::reset();
  pc::printerbusy = busy;
  poweron();
  rerun::putaside(nullptr);
  start();
  tintora::main();
  if (pc::rerunning()) {  // the journal ended the program: what is left of it is live
    pc::feedfrom(nullptr);
    rerun::wentlive();
  }
}

// The whole journal again from its heading, into a store's journal just made or cut to nothing.
void rewrite() {
  written = 0;
  markswritten = 0;
  inked = text::contents();
  tostore(text::heading + unwritten());
}

// The program has ended at the user's word: the tape goes back to just before the first key read
// since its last rest, so that the program, run again, waits there for that key, and the journal
// holds no more than it did then.
bool takeback() {
  std::size_t at = restat;
  while (at < now.tape.size() && !now.tape[at].key) at++;
  if (at >= now.tape.size()) return false;
  flush();
  backto = firstkey;
  // Only keys are cut out (Esc y reads nothing else): the bytes of an answer written out in what
  // goes would be lost to the answers after it that name them, so then the journal is written anew.
  for (std::size_t i = at; i < now.tape.size(); i++) backto.live = backto.live && now.tape[i].key;
  now.tape.resize(at);
  rerun::drop(at);
  while (!now.marks.empty() && now.marks.back() > at) {
    now.marks.pop_back();
    now.begins.pop_back();
  }
  std::string error;
  written = at;
  markswritten = now.marks.size();
  if (backto.live) {
    // Heard live, the key's place in the journal is known.
    if (stored && !store::cut(backto.bytes, error)) {
      stored = false;
      say(error);
    }
    storedbytes = backto.bytes;
    for (sink& k : sinks) {
      if (k.failed) continue;
      if (ftruncate(k.fd, static_cast<off_t>(k.atkey)) != 0 || lseek(k.fd, static_cast<off_t>(k.atkey), SEEK_SET) < 0) {
        k.failed = true;
        say("cannot cut " + k.name + " back: " + std::strerror(errno) + "; the session goes on without it");
      }
      k.bytes = k.atkey;
    }
  } else if (stored) {
    // The keys of a session brought back went into its journal all at once, or an answer came among
    // them: the journal is written anew.
    if (store::cut(0, error)) {
      storedbytes = 0;
      rewrite();
    } else {
      stored = false;
      say(error);
    }
  }
  cameback = true;
  return true;
}

}  // namespace

void run(bool undoable) {
  keeping = undoable;
  // Heard no more once the program has ended, or a front end's exception has ended it: what the PC
  // does after is no part of the session (a benchmark's run of the program without the journal, say).
  struct hearing {
    hearing() { pc::listen(ears); }
    ~hearing() { pc::unlisten(ears); }
  } h;
  busy = pc::printerbusy;
  for (;;) {
    while (!through(once)) {
    }
    if (!ending || !keeping || !restedyet || !takeback()) return;
  }
}

bool atrest() { return resting && !pc::rerunning() && !pc::keywaiting(); }

bool begun() { return restedyet; }

bool undo() {
  if (!keeping || !atrest()) return false;
  flush();
  if (!cutback(now)) return false;
  rerun::drop(now.tape.size());
  written = now.tape.size();
  markswritten = now.marks.size();
  putall("Undo\n");
  turned = 1;
  throw again();
}

bool redo() {
  if (!keeping || !atrest()) return false;
  flush();
  const std::size_t cut = now.marks.empty() ? 0 : now.marks.back();
  if (!bringback(now)) return false;
  rerun::drop(cut);
  written = now.tape.size();
  markswritten = now.marks.size();
  putall("Redo\n");
  turned = 2;
  throw again();
}

void writeto(int fd, const std::string& name) {
  sinks.push_back({fd, name});
  put(sinks.back(), text::heading);
}

bool keep(std::string& error) {
  if (!store::open(error)) return false;
  stored = true;
  storedbytes = 0;
  // A session brought back starts its new journal with all of the old one.
  rewrite();
  if (!oldname.empty() && stored) store::remove(oldname);
  oldname.clear();
  return true;
}

void finish() {
  store::finish();
  stored = false;
}

std::string unfinished() {
  const std::string name = store::newest();
  if (name.empty()) return "";
  std::string text, error, problem;
  session s;
  if (!store::read(name, text, error)) return "";
  text::parse(text, s, problem);
  if (unsaved(s)) return name;
  store::remove(name);
  return "";
}

bool recover(const std::string& name, std::string& problem) {
  std::string text, error;
  if (!store::read(name, text, error)) {
    problem = error;
    return false;
  }
  if (!load(text, problem)) return false;
  oldname = name;
  return true;
}

std::string setaside(const std::string& name) { return store::setaside(name); }

bool load(const std::string& t, std::string& problem) {
  problem.clear();
  rerun::clear();
  now = session();
  release();
  inked = text::contents();
  const bool any = text::parse(t, now, problem);
  written = markswritten = 0;
  return any;
}

std::string shared() {
  std::size_t from = 0, marked = 0;
  text::contents held;
  return textfrom(from, marked, held, false);
}

std::size_t steps() { return now.marks.empty() ? 0 : now.marks.size() - 1; }

bool unsaved() { return journal::unsaved(now); }

}  // namespace journal
