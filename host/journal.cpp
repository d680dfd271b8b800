// The session's journal and its undo and redo by running the program again: what the program took
// in is kept in order (keys, and the answers of the disk and the printers), with the places where
// steps ended; a run again serves it all back from power-on, so the program comes to the very state
// it had there, and nothing outside the screen happens twice. Checkpoints of the PC and the
// program's globals, taken now and then where the line-mode loop rests with no point pending, let a
// run again skip to the last one before where it is going: the program's first rest is such a rest,
// so there the checkpoint is put in place and the run goes on from it.
#include "host/journal.h"
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>
#include "files/files.h"
#include "host/infile.h"
#include "host/script.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "print/print.h"
#include "screen/screen.h"

namespace journal {

void (*trouble)(const std::string& text) = nullptr;
void (*undone)(bool redo) = nullptr;
void (*keepaside)(std::string& state) = nullptr;
void (*putback)(const std::string& state) = nullptr;

namespace {

// One thing the program took in: a key (both codes of an extended key), or one answer of a service.
struct event {
  bool key = true;
  std::uint8_t n = 0;                  // key: 1 code, or 2 (0 and a scan code)
  std::array<std::uint8_t, 2> codes{};
  int polls = 0;                       // key: kbhit calls that found nothing since the key before
  std::uint64_t wait = 0;              // key: program clock passed since the key before
  pc::service s = pc::service::open;   // answer
  int result = 0;
  int repeat = 1;                      // answer: given this many times in a row (printer statuses)
  std::vector<std::uint8_t> bytes;     // answer: a read's bytes, a new file's name
};

// A session as the journal holds it: what the program took in, where steps ended, and the steps
// taken back that redo can bring back (the last on top).
struct session {
  std::vector<event> tape;
  std::vector<std::size_t> marks;  // tape positions of the command loop's rests after each step; the first at its first rest
  std::vector<std::vector<event>> redos;
};

session now;

// The program's own state outside its call stack, and the PC's, named once: as references they
// are saved and put back through the same list.
auto program() {
  return std::tie(tintora::string, tintora::words, tintora::t, tintora::row, tintora::column, tintora::safe,
                  tintora::safety, tintora::line, tintora::stalled);
}
auto machine() {
  return std::tie(pc::vram, pc::latch, pc::seqreg, pc::gcreg, pc::seqindex, pc::gcindex, pc::videomode,
                  pc::curcol, pc::currow, pc::textcell, pc::clock);
}
template <typename... T>
std::tuple<T...> values(const std::tuple<T&...>&);
using globals = decltype(values(program()));
using pcstate = decltype(values(machine()));

globals initial;        // the program's, as they are before it first runs
bool captured = false;  // initial holds them

struct again {};  // thrown to start the program again from power-on

// The PC and the program at a plain rest, and the tape position there.
struct checkpoint {
  std::size_t at;
  pcstate state;
  globals program;
  std::string aside;  // the front end's, see keepaside
};
std::vector<std::unique_ptr<checkpoint>> checkpoints;  // by tape position
const checkpoint* resume = nullptr;  // running again: the checkpoint to put in place at the first rest

// A checkpoint is taken at a plain rest once the program has worked this long since the last one, so
// a run again goes through at most about this much of the session's work (the program's thread
// time: a window waiting for keys does not count).
constexpr double SPACING = 0.015;  // seconds
double worked = 0;                  // thread time at the last checkpoint, or the session's start

double threadtime() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Checkpoints past where the tape was cut no longer belong to the session.
void dropcheckpoints(std::size_t cut) {
  while (!checkpoints.empty() && checkpoints.back()->at > cut) checkpoints.pop_back();
}

bool replaying = false;  // the program runs again on the tape
bool resting = false;    // the program waits at a command loop for a command
bool steppedyet = false; // a step ended since the last rest
bool half = false;       // the 0 of an extended key has been read, its scan code not yet
int empties = 0;         // kbhit calls since the last key that found none
std::uint64_t last = 0;  // program clock at the last key
std::size_t at = 0;      // running again: next tape event to give
int given = 0;           // running again: how many times tape[at] (a repeated answer) was given
int polled = 0;          // running again: kbhit calls since the last key given
int waiting = 0;         // running again: kbhit calls since the last key or answer given

// --- Writing ---------------------------------------------------------------------------------------

constexpr std::array<const char*, 7> servicenames = {"open", "pdef", "create", "read", "write", "close", "print"};

struct sink {
  int fd;
  std::string name;
  bool failed = false;
};

// The journal file goes to the disk after every key, so a power cut loses at most the last one: a
// thread of its own asks for it, so the program never waits for the disk.
// Never destroyed: the thread still waits on them while the program ends.
std::mutex& syncing = *new std::mutex;
std::condition_variable& wake = *new std::condition_variable;
bool due = false;
int syncfd = -1;

void syncer() {
  std::unique_lock<std::mutex> lock(syncing);
  for (;;) {
    wake.wait(lock, [] { return due; });
    due = false;
    const int fd = syncfd;
    lock.unlock();
    if (fd >= 0) fdatasync(fd);
    lock.lock();
  }
}

void sync() {
  {
    const std::lock_guard<std::mutex> lock(syncing);
    due = true;
  }
  wake.notify_one();
}
std::vector<sink> sinks;
std::size_t written = 0;       // tape events written to the sinks
std::size_t markswritten = 0;  // marks written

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

void putall(const std::string& text) {
  for (sink& k : sinks) put(k, text);
  if (syncfd >= 0) sync();
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string keyline(const event& e) {
  constexpr std::uint64_t most = 100000000;  // the longest wait:MS a script takes
  std::string line;
  for (std::uint64_t w = e.wait; w; w -= std::min(w, most)) line += "wait:" + std::to_string(std::min(w, most)) + "\n";
  if (e.polls) line += "polls:" + std::to_string(e.polls) + " ";
  return line + script::token(std::vector<std::uint8_t>(e.codes.begin(), e.codes.begin() + e.n)) + "\n";
}

std::string answerline(const event& e) {
  std::string line = "#= " + std::string(servicenames[static_cast<int>(e.s)]) + " " + std::to_string(e.result);
  if (e.repeat > 1) line += " *" + std::to_string(e.repeat);
  if (!e.bytes.empty()) line += " " + hex(e.bytes);
  return line + "\n";
}

// Writes what the journals have not had yet: keys, answers and the marks where steps ended.
void flush() {
  std::string text;
  const std::vector<event>& tape = now.tape;
  for (std::size_t i = written; i <= tape.size(); i++) {
    for (; markswritten < now.marks.size() && now.marks[markswritten] <= i; markswritten++) text += "#= mark\n";
    if (i == tape.size()) break;
    text += tape[i].key ? keyline(tape[i]) : answerline(tape[i]);
  }
  written = tape.size();
  if (!text.empty()) putall(text);
}

// --- Steps -----------------------------------------------------------------------------------------

// The last step goes from the tape onto the redo stack; the session goes back to the rest before it.
bool cutback(session& s) {
  if (s.marks.size() < 2) return false;
  const std::size_t from = s.marks[s.marks.size() - 2], to = s.marks.back();
  s.redos.emplace_back(s.tape.begin() + static_cast<std::ptrdiff_t>(from), s.tape.begin() + static_cast<std::ptrdiff_t>(to));
  s.tape.resize(from);
  s.marks.pop_back();
  return true;
}

// The step on top of the redo stack follows the last rest again; whatever came after that rest goes.
bool bringback(session& s) {
  if (s.redos.empty() || s.marks.empty()) return false;
  s.tape.resize(s.marks.back());
  s.tape.insert(s.tape.end(), s.redos.back().begin(), s.redos.back().end());
  s.redos.pop_back();
  s.marks.push_back(s.tape.size());
  return true;
}

// --- Live: the taps of the PC ----------------------------------------------------------------------

// The front end's own taps (the window's, a recording's), which hear what the program reads live, not
// what a run again reads over.
void (*frontkey)(std::uint8_t code) = nullptr;
void (*frontempty)() = nullptr;
int turned = 0;  // an undo (1) or a redo (2) is under way, for undone once the program is live

void keytap(std::uint8_t code) {
  resting = false;
  if (replaying) return;
  if (frontkey) frontkey(code);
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

void emptytap() {
  if (replaying) return;
  empties++;
  if (frontempty) frontempty();
}

void resttap(bool plain) {
  if (replaying && resume && plain) {
    // The first rest of a run again: from here the state is the checkpoint's.
    machine() = resume->state;
    pc::decoderegisters();
    program() = resume->program;
    if (putback) putback(resume->aside);
    at = resume->at;
    resume = nullptr;
  }
  if (!replaying && (now.marks.empty() || steppedyet)) {
    if (!now.marks.empty()) now.redos.clear();
    now.marks.push_back(now.tape.size());
    flush();
  }
  if (!replaying && plain && threadtime() - worked >= SPACING &&
      (checkpoints.empty() || checkpoints.back()->at < now.tape.size())) {
    auto c = std::make_unique<checkpoint>();
    c->at = now.tape.size();
    c->state = machine();
    c->program = program();
    if (keepaside) keepaside(c->aside);
    checkpoints.push_back(std::move(c));
    worked = threadtime();
  }
  steppedyet = false;
  resting = true;
}

void steptap() { steppedyet = true; }

void answertap(pc::service s, int result, const std::uint8_t* bytes, int count) {
  if (replaying) return;
  std::vector<event>& tape = now.tape;
  if (s == pc::service::print && tape.size() > written && !tape.back().key && tape.back().s == s &&
      tape.back().result == result && tape.back().repeat < 1000000000) {
    tape.back().repeat++;
    return;
  }
  event e;
  e.key = false;
  e.s = s;
  e.result = result;
  if (bytes && count > 0) e.bytes.assign(bytes, bytes + count);
  tape.push_back(std::move(e));
}

// --- Running again ---------------------------------------------------------------------------------

void golive() {
  replaying = false;
  pc::standin = nullptr;
  pc::answerfrom = nullptr;
  last = pc::clock;
  empties = 0;
  flush();
  if (turned && undone) undone(turned == 2);
  turned = 0;
}

// The program asked for something other than the tape holds next: the tape is kept up to there.
void damaged() {
  std::size_t keys = 0;
  for (std::size_t i = 0; i < at; i++) keys += now.tape[i].key;
  now.tape.resize(at);
  dropcheckpoints(at);
  while (!now.marks.empty() && now.marks.back() > at) now.marks.pop_back();
  now.redos.clear();
  written = std::min(written, at);
  markswritten = std::min(markswritten, now.marks.size());
  say("the journal does not fit the program after key " + std::to_string(keys) + "; the session goes on from there");
}

void givekey() {
  const event& e = now.tape[at++];
  for (int i = 0; i < e.n; i++) pc::pushkey(e.codes[static_cast<std::size_t>(i)]);
  polled = 0;
  given = 0;
  waiting = 0;
}

void againwait() {
  if (at < now.tape.size() && now.tape[at].key) return givekey();
  if (at < now.tape.size()) damaged();
  golive();
  pc::fe_wait();
}

// A dump checks the keyboard once between bands, among the printer's answers; a program that keeps
// checking while the tape holds an answer next (a title page that would never end) has left it.
constexpr int ANSWERPOLLS = 1000;

void againpoll() {
  if (at < now.tape.size()) {
    const event& e = now.tape[at];
    if (e.key && polled >= e.polls) return givekey();
    if (!e.key && ++waiting > ANSWERPOLLS) {
      damaged();
      golive();
      return pc::fe_poll();
    }
    polled++;
    return;
  }
  golive();
  pc::fe_poll();
}

void againpause(int) {}

const pc::frontend rerun = {againwait, againpoll, againpause, againpause};

bool answerfrom(pc::service s, int& result, std::uint8_t* bytes, int count) {
  if (at >= now.tape.size()) {
    golive();
    return false;
  }
  const event& e = now.tape[at];
  const bool read = s == pc::service::read && e.result > 0;
  if (e.key || e.s != s || (read && (e.result > count || e.bytes.size() != static_cast<std::size_t>(e.result)))) {
    damaged();
    golive();
    return false;
  }
  result = e.result;
  waiting = 0;
  if (read) std::memcpy(bytes, e.bytes.data(), e.bytes.size());
  if (++given < e.repeat) return true;
  given = 0;
  at++;
  return true;
}

void start() {
  at = 0;
  given = polled = waiting = empties = 0;
  half = resting = steppedyet = false;
  replaying = !now.tape.empty();
  resume = nullptr;
  for (const auto& c : checkpoints)
    if (replaying && c->at <= now.tape.size()) resume = c.get();
  pc::standin = replaying ? &rerun : nullptr;
  pc::answerfrom = replaying ? journal::answerfrom : nullptr;
  last = pc::clock;
}

// --- The journal folder ----------------------------------------------------------------------------

constexpr std::size_t JOURNALLIMIT = std::size_t(1) << 31;  // bytes of a journal read at most

std::string folder;     // where the journals are, once known
std::string ownpath;    // this session's journal
int ownfd = -1;
std::string oldpath;    // the journal of the session brought back, removed once the new one holds it

std::string statefolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/tintora";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/state/tintora";
}

bool makefolders(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string stamp(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  std::array<char, 32> b{};
  std::strftime(b.data(), b.size(), "%Y%m%d-%H%M%S", &tm);
  return b.data();
}

// --- Reading a journal -----------------------------------------------------------------------------

bool hexbytes(const std::string& text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2) return false;
  out.clear();
  out.reserve(text.size() / 2);
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

bool integer(const std::string& text, long lo, long hi, long& value) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == 0 && value >= lo && value <= hi;
}

// One "#= ..." line: an answer or a mark.
bool answer(const std::string& line, session& s) {
  std::vector<std::string> words;
  for (std::size_t i = 3; i < line.size();) {
    const std::size_t j = std::min(line.find(' ', i), line.size());
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  if (words.size() == 1 && words[0] == "mark") {
    if (!s.marks.empty()) {
      if (s.tape.size() < s.marks.back()) return false;
      s.redos.clear();
    }
    s.marks.push_back(s.tape.size());
    return true;
  }
  if (words.size() < 2 || words.size() > 4) return false;
  event e;
  e.key = false;
  const auto named = std::find(servicenames.begin(), servicenames.end(), words[0]);
  if (named == servicenames.end()) return false;
  e.s = static_cast<pc::service>(named - servicenames.begin());
  long v = 0;
  if (!integer(words[1], -1000000, 1000000000, v)) return false;
  e.result = static_cast<int>(v);
  std::size_t next = 2;
  if (next < words.size() && words[next][0] == '*') {
    if (!integer(words[next].substr(1), 2, 1000000000, v)) return false;
    e.repeat = static_cast<int>(v);
    next++;
  }
  if (next < words.size() && !hexbytes(words[next++], e.bytes)) return false;
  if (next != words.size()) return false;
  if (e.s == pc::service::read && e.result > 0 && e.bytes.size() != static_cast<std::size_t>(e.result)) return false;
  s.tape.push_back(std::move(e));
  return true;
}

// One line of script: keys with their waits and polls, Undo, Redo. A wait or a count of polls goes
// with the next key, on this line or a later one.
bool keys(const std::string& line, session& s, std::uint64_t& wait, int& polls) {
  // A journal writes every key as one token: no strings, no repetitions.
  for (std::size_t i = 0; i < line.size(); i++)
    if (line[i] == '"' || (line[i] == '*' && ((i > 0 && line[i - 1] != ' ') || (i + 1 < line.size() && line[i + 1] != ' '))))
      return false;
  script::list items;
  std::string error;
  if (!script::parseline(line, 1, items, error)) return false;
  script::item it;
  for (std::size_t at = 0; items.get(at, it);) {
    if (it.what == script::item::wait) {
      wait += it.value;
    } else if (it.what == script::item::polls) {
      polls = static_cast<int>(it.value);
    } else if (it.what == script::item::undo) {
      cutback(s);
    } else if (it.what == script::item::redo) {
      bringback(s);
    } else if (it.what == script::item::key || it.what == script::item::ext) {
      event e;
      const bool ext = it.what == script::item::ext;
      e.n = ext ? 2 : 1;
      e.codes = ext ? std::array<std::uint8_t, 2>{0, static_cast<std::uint8_t>(it.value)}
                    : std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(it.value), 0};
      e.polls = polls;
      e.wait = wait;
      polls = 0;
      wait = 0;
      s.tape.push_back(std::move(e));
    } else {
      return false;  // a snap: no journal writes one
    }
  }
  return true;
}

bool parse(const std::string& text, session& s, std::string& problem) {
  s = session();
  std::uint64_t wait = 0;
  int polls = 0;
  int number = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = text.find('\n', i);
    number++;
    if (end == std::string::npos) {
      problem = "its last line (" + std::to_string(number) + ") was cut off";
      break;
    }
    const std::string line = text.substr(i, end - i);
    i = end + 1;
    const bool ok = line.rfind("#=", 0) == 0 ? answer(line, s) : line.empty() || line[0] == '#' || keys(line, s, wait, polls);
    if (!ok) {
      problem = "line " + std::to_string(number) + " is damaged";
      break;
    }
  }
  return !s.tape.empty();
}

bool unsaved(const session& s) {
  // A picture saved: a new .pcs file that closed whole. Steps after the last one are not saved.
  std::size_t saved = 0;
  bool picture = false;
  for (std::size_t i = 0; i < s.tape.size(); i++) {
    const event& e = s.tape[i];
    if (e.key) continue;
    if (e.s == pc::service::create) {
      const std::string name(e.bytes.begin(), e.bytes.end());
      picture = e.result >= 0 && name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".pcs") == 0;
    } else if (e.s == pc::service::close && picture) {
      if (e.result == 0) saved = i + 1;
      picture = false;
    }
  }
  return s.marks.size() > 1 && s.marks.back() > saved;
}

}  // namespace

void poweron() {
  if (!captured) {
    initial = program();
    captured = true;
  }
  program() = initial;
}

void run() {
  const bool busy = pc::printerbusy;
  worked = threadtime();
  if (pc::keytap != keytap) frontkey = pc::keytap;
  if (pc::emptytap != emptytap) frontempty = pc::emptytap;
  pc::keytap = keytap;
  pc::emptytap = emptytap;
  pc::resttap = resttap;
  pc::steptap = steptap;
  pc::answertap = answertap;
  for (;;) {
    try {
      pc::reset();
      pc::printerbusy = busy;
      poweron();
      if (putback) putback("");
      start();
      tintora::main();
      if (replaying) golive();  // the journal ended the program: what is left of it is live
      return;
    } catch (const again&) {
    }
  }
}


bool atrest() { return resting && !replaying && !pc::keywaiting(); }

bool undo() {
  if (!atrest()) return false;
  flush();
  if (!cutback(now)) return false;
  dropcheckpoints(now.tape.size());
  written = now.tape.size();
  markswritten = now.marks.size();
  putall("Undo\n");
  turned = 1;
  throw again();
}

bool redo() {
  if (!atrest()) return false;
  flush();
  const std::size_t cut = now.marks.empty() ? 0 : now.marks.back();
  if (!bringback(now)) return false;
  dropcheckpoints(cut);
  written = now.tape.size();
  markswritten = now.marks.size();
  putall("Redo\n");
  turned = 2;
  throw again();
}

void writeto(int fd, const std::string& name) {
  sinks.push_back({fd, name});
  put(sinks.back(), "# A Tintora session journal: the keys (play them back with tintora-replay), the steps and what\n"
                    "# the disk and the printers answered (#= lines, for bringing the session back).\n");
}

bool keep(std::string& error) {
  folder = statefolder();
  if (!makefolders(folder)) {
    error = "cannot make the journal folder " + folder + ": " + std::strerror(errno) + "; the session goes on without a journal";
    return false;
  }
  const std::string base = folder + "/session-" + stamp(std::time(nullptr)) + "-" + std::to_string(getpid());
  for (int n = 0; n < 100 && ownfd < 0; n++) {
    ownpath = base + (n ? "-" + std::to_string(n) : "") + ".journal";
    ownfd = ::open(ownpath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (ownfd < 0 && errno != EEXIST) break;
  }
  if (ownfd < 0) {
    error = "cannot write a journal in " + folder + ": " + std::strerror(errno) + "; the session goes on without a journal";
    ownpath.clear();
    return false;
  }
  flock(ownfd, LOCK_EX | LOCK_NB);  // a journal still locked belongs to a window that is still open
  written = 0;
  markswritten = 0;
  writeto(ownfd, ownpath);
  syncfd = ownfd;
  std::thread(syncer).detach();
  flush();  // a session brought back starts its new journal with all of the old one
  if (!oldpath.empty() && !sinks.back().failed) ::unlink(oldpath.c_str());
  oldpath.clear();
  return true;
}

void finish() {
  if (ownfd < 0) return;
  {
    const std::lock_guard<std::mutex> lock(syncing);
    syncfd = -1;
  }
  ::unlink(ownpath.c_str());
  ::close(ownfd);
  ownfd = -1;
}

std::string unfinished() {
  const std::string dir = folder.empty() ? statefolder() : folder;
  std::string newest;
  timespec when{};
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind("session-", 0) != 0 || name.size() < 16 || name.substr(name.size() - 8) != ".journal") continue;
    const std::string path = dir + "/" + name;
    if (path == ownpath) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st{};
    const bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    const timespec& m = st.st_mtim;
    if (!free || (!newest.empty() && (m.tv_sec < when.tv_sec || (m.tv_sec == when.tv_sec && m.tv_nsec < when.tv_nsec))))
      continue;
    when = m;
    newest = path;
  }
  closedir(d);
  if (newest.empty()) return "";
  std::string text, error, problem;
  session s;
  if (!infile::read(newest, JOURNALLIMIT, text, error)) return "";
  parse(text, s, problem);
  if (unsaved(s)) return newest;
  ::unlink(newest.c_str());
  return "";
}

bool recover(const std::string& path, std::string& problem) {
  std::string text, error;
  if (!infile::read(path, JOURNALLIMIT, text, error)) {
    problem = error;
    return false;
  }
  if (!load(text, problem)) return false;
  oldpath = path;
  return true;
}

std::string setaside(const std::string& path) {
  const std::string dir = path.substr(0, path.rfind('/') + 1);
  const std::string base = dir + "recovered-" + stamp(std::time(nullptr));
  for (int n = 0; n < 100; n++) {
    const std::string name = base + (n ? "-" + std::to_string(n) : "") + ".script";
    // A hard link never replaces a file of that name, as a rename would.
    if (::link(path.c_str(), name.c_str()) == 0) {
      ::unlink(path.c_str());
      return name;
    }
    if (errno != EEXIST) break;
  }
  return "";
}

bool load(const std::string& text, std::string& problem) {
  problem.clear();
  checkpoints.clear();
  const bool any = parse(text, now, problem);
  written = markswritten = 0;
  return any;
}

std::size_t steps() { return now.marks.empty() ? 0 : now.marks.size() - 1; }

bool unsaved() { return unsaved(now); }

}  // namespace journal
