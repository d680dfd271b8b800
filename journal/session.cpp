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
#include "journal/ondisk.h"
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
saving followed;               // the picture's saving, as far as the tape has been followed
bool saidunsaved = false;      // what the last "unsaved" line said
bool sayagain = false;         // an undo or redo came after it: it is said again
std::string ondiskbefore;      // the bytes of the last checkpoint written out
int ondisklines = 0;           // checkpoint lines written out
int sincedisk = 0;             // checkpoints taken live since the last one written out
std::size_t hashedat = 0;      // the tape's first hashedat events...
std::uint64_t hashed = ondisk::SEED;  // ...have this hash

void rewrite();  // the store's journal written anew (below)

// The tape was cut short and may go on otherwise: what was followed of it no longer holds.
void retaped() {
  followed = saving();
  hashedat = 0;
  hashed = ondisk::SEED;
}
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

std::size_t journalbytes = 0;  // written out in this session
std::size_t ondiskbytes = 0;   // of that, checkpoint lines

void putall(const std::string& text) {
  journalbytes += text.size();
  for (sink& k : sinks) put(k, text);
  tostore(text);
}

constexpr std::size_t SAYEVERY = 4096;

std::string unsavedline(bool lost) {
  saidunsaved = lost;
  sayagain = false;
  return text::UNSAVED + std::string(lost ? "1" : "0") + "\n";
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
std::string unwritten() {
  const reel& tape = now.tape;
  if (sinks.empty() && !stored) {  // nowhere to write it
    written = tape.size();
    markswritten = now.marks.size();
    return "";
  }
  const std::size_t before = written;
  std::string text = textfrom(written, markswritten, inked, true);
  // Whether anything would be lost is said as it changes, and again every so many events, so the
  // journal's last stretch tells it.
  const bool lost = journal::unsaved(now, followed);
  if (lost != saidunsaved || sayagain || tape.size() / SAYEVERY != before / SAYEVERY) text += unsavedline(lost);
  return text;
}

void flush() {
  const std::string text = unwritten();
  if (!text.empty()) putall(text);
}

// Every so many checkpoints (about a quarter of a second of the program's work) the latest goes to
// the journal, as its difference from the one before, and on its own every few lines; less often
// while checkpoints past the first megabyte would be more than a fifth of the journal (a picture of
// noise changing), but at least every two seconds or so of work, so that bringing the session back
// runs again no longer than that.
constexpr int ONDISKEVERY = 16, ONDISKATLEAST = 128, FULLEVERY = 16;
constexpr std::size_t ONDISKFREE = std::size_t(1) << 20;  // checkpoint bytes no journal need save on

void ondiskcheckpoint() {
  if ((!stored && sinks.empty()) || ++sincedisk < ONDISKEVERY) return;
  if (ondiskbytes > ONDISKFREE && ondiskbytes > journalbytes / 5 && sincedisk < ONDISKATLEAST) return;
  sincedisk = 0;
  flush();
  std::size_t at = 0;
  std::string bytes = rerun::image(at);
  if (bytes.empty() || at != now.tape.size()) return;
  if (hashedat > at) {
    hashedat = 0;
    hashed = ondisk::SEED;
  }
  for (; hashedat < at; hashedat++) hashed = ondisk::mix(hashed, now.tape[hashedat]);
  const std::string line = ondisk::line(at, hashed, bytes, ondiskbefore, ondiskbefore.empty() || ondisklines % FULLEVERY == 0);
  putall(line);
  ondiskbytes += line.size();
  ondisklines++;
  ondiskbefore = std::move(bytes);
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
    if (plain && rerun::maybecheckpoint(now.tape.size())) ondiskcheckpoint();
  }
  // Running again, checkpoints are taken too, so that a session brought back from far undoes quickly.
  if (keeping && pc::rerunning() && plain) rerun::maybecheckpoint(rerun::position());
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
std::size_t oldwhole = 0;  // how much of it was read whole
bool adoptable = false;    // the new journal can go on from it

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
  retaped();
  written = std::min(written, at);
  markswritten = std::min(markswritten, now.marks.size());
  // The store's journal may hold what came after the cut (a journal brought back goes on in its old
  // file): it is written anew, so that what follows is not read after that.
  std::string error;
  if (stored && store::cut(0, error)) {
    storedbytes = 0;
    rewrite();
  } else if (stored) {
    stored = false;
    say(error);
  }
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
  retaped();
  saidunsaved = false;
  ondiskbefore.clear();  // it holds no checkpoint line: the next stands alone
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
  retaped();
  sayagain = true;  // what the journal said of the changes after the key goes with it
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
  retaped();
  rerun::drop(now.tape.size());
  written = now.tape.size();
  markswritten = now.marks.size();
  putall("Undo\n");
  sayagain = true;
  turned = 1;
  throw again();
}

bool redo() {
  if (!keeping || !atrest()) return false;
  flush();
  const std::size_t cut = now.marks.empty() ? 0 : now.marks.back();
  if (!bringback(now)) return false;
  retaped();
  rerun::drop(cut);
  written = now.tape.size();
  markswritten = now.marks.size();
  putall("Redo\n");
  sayagain = true;
  turned = 2;
  throw again();
}

void writeto(int fd, const std::string& name) {
  sinks.push_back({fd, name});
  put(sinks.back(), text::heading);
  ondiskbefore.clear();  // the next checkpoint line stands alone, as the new journal has none before it
}

bool keep(std::string& error) {
  ondiskbefore.clear();
  if (!oldname.empty() && adoptable && store::adopt(oldname, oldwhole, error)) {
    // The old journal goes on as this session's: nothing of it is written again.
    stored = true;
    storedbytes = oldwhole;
    oldname.clear();
    written = now.tape.size();
    markswritten = now.marks.size();
    tostore(unsavedline(saidunsaved) + unwritten());
    return true;
  }
  if (!store::open(error)) return false;
  stored = true;
  storedbytes = 0;
  // A session brought back from a journal that cannot be gone on with (one damaged before its last
  // line) starts its new journal with all that was read of the old one.
  rewrite();
  if (!oldname.empty() && stored) store::remove(oldname);
  oldname.clear();
  return true;
}

void finish() {
  store::finish();
  stored = false;
}

namespace {

// How much of a journal's end is read first to find its last "unsaved" line.
constexpr std::size_t TAIL = std::size_t(1) << 16;

}  // namespace

// Whether the journal's end says what would be lost, from its last "unsaved" line: 1 or 0, or -1
// when it does not tell (no such line, or an undo or redo after it that had not yet been followed
// by one when the session ended).
int endsays(const std::string& tail) {
  for (std::size_t at = tail.size(); at > 0;) {
    const std::size_t line = tail.rfind(text::UNSAVED, at - 1);
    if (line == std::string::npos) return -1;
    at = line;
    if (line > 0 && tail[line - 1] != '\n') continue;
    const std::size_t value = line + std::char_traits<char>::length(text::UNSAVED);
    if (value + 1 >= tail.size() || tail[value + 1] != '\n' || (tail[value] != '0' && tail[value] != '1')) continue;
    const std::size_t after = value + 2;
    for (const char* move : {"Undo\n", "Redo\n"}) {
      const std::size_t m = tail.find(move, after);
      if (m != std::string::npos && (m == after || tail[m - 1] == '\n')) return -1;
    }
    return tail[value] == '1';
  }
  return -1;
}


std::string unfinished() {
  const std::string name = store::newest();
  if (name.empty()) return "";
  std::string text, error, problem;
  std::size_t size = 0;
  int lost = -1;
  // A longer stretch of the end each time (a line of a file's bytes can be long), all of it last.
  for (std::size_t bytes = TAIL; lost < 0; bytes *= 16) {
    if (!store::tail(name, bytes, text, size, error)) return "";
    lost = endsays(text);
    if (bytes >= size) break;
  }
  if (lost < 0) {
    if (!store::read(name, text, error)) {
      // Too large, or unreadable: kept as it is, and said so, rather than offered or lost.
      const std::string kept = store::setaside(name);
      say(error + (kept.empty() ? "" : "; it is kept as " + kept));
      return "";
    }
    session s;
    text::parse(text, s, problem);
    lost = unsaved(s);
  }
  if (lost) return name;
  store::remove(name);
  return "";
}

bool recover(const std::string& name, std::string& problem) {
  std::string text, error;
  if (!store::read(name, text, error)) {
    problem = error;
    return false;
  }
  if (!load(text, problem, &oldwhole)) return false;
  // A journal read whole, or cut off in its last line (the window was killed while writing it),
  // goes on from where it was read; one damaged before is written out anew.
  adoptable = text.find('\n', oldwhole) == std::string::npos;
  oldname = name;
  return true;
}

std::string setaside(const std::string& name) { return store::setaside(name); }

namespace {

// The latest checkpoint the journal holds on the session's way, put in place for the run again.
// One that is damaged or does not belong to the session is said and left out.
void fromdisk() {
  std::string before, best;
  std::size_t bestat = 0;
  std::uint64_t besttape = 0;
  int bestline = 0;
  for (checkpointline& c : now.checkpoints) {
    std::size_t at = 0;
    std::uint64_t tape = 0;
    std::string bytes;
    if (!ondisk::read(c.text, before, at, tape, bytes)) {
      say("the journal's checkpoint on line " + std::to_string(c.line) + " is damaged; it is left out");
      before.clear();
      continue;
    }
    before = bytes;
    if (at != c.at) {
      say("the journal's checkpoint on line " + std::to_string(c.line) + " does not match its session; it is left out");
      continue;
    }
    if (c.cut) continue;
    best = std::move(bytes);
    bestat = at;
    besttape = tape;
    bestline = c.line;
  }
  now.checkpoints.clear();
  if (best.empty()) return;
  if (ondisk::tapehash(now, bestat) != besttape || !rerun::adopt(bestat, best))
    say("the journal's checkpoint on line " + std::to_string(bestline) +
        " does not match its session; the session is brought back without it");
}

}  // namespace

bool load(const std::string& t, std::string& problem, std::size_t* whole) {
  problem.clear();
  rerun::clear();
  now = session();
  release();
  inked = text::contents();
  const bool any = text::parse(t, now, problem, whole);
  written = markswritten = 0;
  retaped();
  ondiskbefore.clear();  // the session's checkpoint lines start afresh, the first standing alone
  ondisklines = sincedisk = 0;
  saidunsaved = journal::unsaved(now, followed);
  if (any) fromdisk();
  now.checkpoints.clear();
  now.checkpoints.shrink_to_fit();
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
