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
};
std::vector<sink> sinks;       // written besides the store (tests, benchmarks)
bool stored = false;           // the store holds this session's journal
std::size_t written = 0;       // tape events written out
std::size_t markswritten = 0;  // marks written out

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
}

void tostore(const std::string& text) {
  std::string error;
  if (stored && !store::append(text, error)) {
    stored = false;
    say(error);
  }
}

void putall(const std::string& text) {
  for (sink& k : sinks) put(k, text);
  tostore(text);
}

// The text of what has not been written out yet: keys, answers and the marks where steps ended.
std::string unwritten() {
  std::string text;
  const std::vector<event>& tape = now.tape;
  for (std::size_t i = written; i <= tape.size(); i++) {
    for (; markswritten < now.marks.size() && now.marks[markswritten] <= i; markswritten++)
      text += text::markline(now, markswritten);
    if (i == tape.size()) break;
    const event& e = tape[i];
    text += e.key ? text::keyline(e.codes.data(), e.n, e.wait, e.polls) : text::answerline(e);
  }
  written = tape.size();
  return text;
}

void flush() {
  const std::string text = unwritten();
  if (!text.empty()) putall(text);
}

// --- What the PC reports ---------------------------------------------------------------------------

void heardkey(std::uint8_t code) {
  resting = false;
  if (pc::rerunning() || !keeping) return;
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
  if (!pending) clearat = pc::rerunning() ? rerun::position() : now.tape.size();
  steppedyet = false;
  resting = restedyet = true;
}

void heardstep() {
  if (!steppedyet) stepbegin = clearat;
  steppedyet = true;
}

// A file closed is written out at once: a session that ends right after a save has nothing unsaved.
void heardanswer(pc::service s, int result, const std::uint8_t* bytes, int count) {
  if (!keeping || pc::rerunning()) return;
  addanswer(now, s, result, bytes, count, written);
  if (s == pc::service::close) flush();
}

pc::listener ears = [] {
  pc::listener l;
  l.key = heardkey;
  l.empty = heardempty;
  l.rest = heardrest;
  l.step = heardstep;
  l.answer = heardanswer;
  return l;
}();

void start() {
  half = resting = restedyet = steppedyet = false;
  clearat = stepbegin = 0;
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
  while (!through(once)) {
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
  // A session brought back starts its new journal with all of the old one.
  written = 0;
  markswritten = 0;
  tostore(text::heading + unwritten());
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
  const bool any = text::parse(t, now, problem);
  written = markswritten = 0;
  return any;
}

std::size_t steps() { return now.marks.empty() ? 0 : now.marks.size() - 1; }

bool unsaved() { return journal::unsaved(now); }

}  // namespace journal
