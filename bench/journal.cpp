// Benchmarks of the session's journal: undo of the last step of a long session (the program runs
// again from its last checkpoint), beside the run of the whole session that an undo without
// checkpoints would be; the journal's cost per key, beside the program's own time per key; and on
// the long session of bench/bigsession.h, the peak memory of the runner with Undo and of a session
// kept for undo, the time to decide whether to ask about a journal left behind and to bring it
// back, each beside the same work done without checkpoints or by reading the whole journal.
#include "bench/main.h"
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include "bench/bigsession.h"
#include "host/picture.h"
#include "host/script.h"
#include "journal/journal.h"
#include "journal/rerun.h"
#include "journal/store.h"
#include "journal/tape.h"
#include "journal/text.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "pc/listen.h"
#include "pc/machine.h"

namespace {

struct ended {};  // the keys are used up: the session stops here

std::vector<std::array<std::uint8_t, 2>> keys;  // {code, 0} or {0, scan}
std::size_t next = 0;
enum class then { stop, undo, timed, redo };
then atend = then::stop;  // what the front end does when the keys are used up
double undone = 0;        // seconds from the undo to the program's next key wait
std::size_t laststep = 0; // the keys before the session's last step: where its undo goes back to

// The display memory as it stands: what each figure and its baseline must agree on.
using planes = std::vector<std::array<std::uint8_t, 4>>;
planes screen() { return planes(pc::vram.begin(), pc::vram.end()); }
planes undonescreen;  // at the program's key wait after the undo

double seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void give() {
  const auto& k = keys[next++];
  if (k[0] == 0)
    pc::pushext(k[1]);
  else
    pc::pushkey(k[0]);
}

void type(const std::string& text) {
  for (char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
}
void ext(std::uint8_t scan) { keys.push_back({0, scan}); }

// A session of about 100,000 keys with 1,000 steps: 600 lines, 300 fills and 100 picture loads, with
// crosshair moves between them.
void session() {
  keys.clear();
  type(" ");
  std::mt19937 random(1);
  const std::array<std::uint8_t, 4> moves = {pc::SCAN_UP, pc::SCAN_DOWN, pc::SCAN_LEFT, pc::SCAN_RIGHT};
  for (int step = 0; step < 1000; step++) {
    for (int m = 0; m < 94; m++) ext(moves[random() % 4]);
    laststep = keys.size();
    const std::string colour = std::to_string(1 + random() % 15);
    if (step % 10 == 0) {
      ext(pc::SCAN_F6);
      type("pic\r");
    } else if (step % 10 < 4) {
      ext(pc::SCAN_F3);
      type(colour + "\r");
    } else {
      type("\r");
      for (int m = 0; m < 3; m++) ext(moves[random() % 4]);
      type("\r" + colour + "\r");
    }
  }
}

// A picture of 10,000 pixels: a square of 100 x 100 in colour 12.
void picfile() {
  std::vector<std::uint8_t> file;
  auto word = [&](int v) {
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
    file.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  for (int y = 100; y < 200; y++)
    for (int x = 200; x < 300; x++) {
      word(x);
      word(y);
      file.push_back(12);
    }
  word(1000);
  word(1000);
  file.push_back(0);
  pc::memoryfiles["pic.pcs"] = file;
}

// The program from power-on on an empty disk in memory, its printers writing nowhere.
void blank() {
  journal::poweron();
  pc::reset();
  pc::disk = pc::drive::memory;
  pc::memoryfiles.clear();
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
  next = 0;
}

void machine() {
  blank();
  picfile();
}

// --- The long session ------------------------------------------------------------------------------

// Its folder: the picture it loads, its scripts, and the state folder with the journal it leaves.
std::string bigfolder() {
  static std::string dir;
  if (dir.empty()) {
    char name[] = "/tmp/tintora-bench-journal-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir = name;
    std::atexit([] { std::filesystem::remove_all(dir); });
    if (!bigsession::write(dir, dir + "/undo.script", 1000000, true) ||
        !bigsession::write(dir, dir + "/plain.script", 1000000, false))
      std::abort();
  }
  return dir;
}

// The runner on a script: its peak resident memory in KB, or -1 when it failed. These run first,
// while this process is small: the child starts as a copy of it and keeps its size as a floor.
long runreplay(const std::string& script) {
  const std::string dir = bigfolder();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(REPLAY, REPLAY, "--dir", dir.c_str(), "--raw", (dir + "/" + script + ".raw").c_str(),
          (dir + "/" + script + ".script").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A million keys with fills, 100 loads of a 984 KB picture, and a step taken back every 20 and
// brought back every 40: the runner keeps the session for undo. The baseline is the same keys without
// Undo or Redo, where the runner keeps no journal: the program's own memory.
void runnerpeak(benchmark::State& state, const char* script) {
  long peak = 0;
  for (auto _ : state) peak = runreplay(script);
  if (peak < 0) state.SkipWithError("the runner failed");
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024;
}
void BM_RunnerPeakMemory1MKeysWithUndo(benchmark::State& state) { runnerpeak(state, "undo"); }
BENCHMARK(BM_RunnerPeakMemory1MKeysWithUndo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
void BM_RunnerPeakMemory1MKeysWithUndo_Baseline(benchmark::State& state) { runnerpeak(state, "plain"); }
BENCHMARK(BM_RunnerPeakMemory1MKeysWithUndo_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The whole session through the journal, once: the tape, the steps and the checkpoints that the
// undo benchmark works on.
bool recorded = false;
void record() {
  if (recorded) return;
  session();
  machine();
  atend = then::stop;
  try {
    journal::run();
  } catch (const ended&) {
  }
  recorded = true;
}

// The session from power-on without a journal, up to its key n, where it waits for the next.
planes plainrun(std::size_t n) {
  session();
  keys.resize(n);
  machine();
  atend = then::stop;
  try {
    tintora::main();
  } catch (const ended&) {
  }
  return screen();
}

// Back at the end of the session (itself a run again), then the undo, timed, and the redo: the
// seconds the undo took.
double undoandredo() {
  atend = then::undo;
  try {
    journal::run();
  } catch (const ended&) {
  }
  const double took = undone;
  atend = then::redo;
  try {
    journal::run();
  } catch (const ended&) {
  }
  return took;
}

void BM_UndoLastStepOf100000Keys(benchmark::State& state) {
  record();
  for (auto _ : state) state.SetIterationTime(undoandredo());
  state.counters["steps"] = static_cast<double>(journal::steps());
  const planes after = undonescreen;
  if (after != plainrun(laststep)) state.SkipWithError("the undo's screen differs from the session run up to its last step");
}
BENCHMARK(BM_UndoLastStepOf100000Keys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The baseline: the session from power-on up to its last step, as a run again without checkpoints
// would go, to the screen the undo leaves.
void BM_UndoLastStepOf100000Keys_Baseline(benchmark::State& state) {
  for (auto _ : state) plainrun(laststep);
  state.counters["keys"] = static_cast<double>(laststep);
}
BENCHMARK(BM_UndoLastStepOf100000Keys_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// The journal's cost per key: the session live with the journal keeping it and writing it to a
// file at every key, as the window does. The baseline is the same session without a journal; the
// difference, divided by the keys, is what the journal adds to each key.
void BM_SessionWithJournalFile(benchmark::State& state) {
  session();
  // The journal writes to each file it is given for the rest of the process, so one file for every
  // repetition: a repetition that added its own would write the session once more than the last.
  static const bool once = [] {
    journal::writeto(::open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null");
    return true;
  }();
  benchmark::DoNotOptimize(once);
  for (auto _ : state) {
    machine();
    std::string problem;
    journal::load("", problem);  // a new session: nothing to run again
    atend = then::stop;
    try {
      journal::run();
    } catch (const ended&) {
    }
  }
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(keys.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const planes journalled = screen();
  if (journalled != plainrun(keys.size())) state.SkipWithError("the session's screen differs from its run without a journal");
}
// The machine is shared: the least of several runs is the one least disturbed.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
BENCHMARK(BM_SessionWithJournalFile)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", least);

// The baseline: the same session without a journal, the program alone.
void BM_SessionWithJournalFile_Baseline(benchmark::State& state) {
  session();
  const std::size_t all = keys.size();
  for (auto _ : state) plainrun(all);
  state.counters["per_key"] =
      benchmark::Counter(static_cast<double>(all), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SessionWithJournalFile_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", least);


// The long session's keys, as the front end below hands them over (the runner's Undo and Redo left
// out: the journal's figures below are of a session that went straight on).
void bigkeys() {
  std::string text, error;
  std::FILE* f = std::fopen((bigfolder() + "/plain.script").c_str(), "rb");
  if (!f) std::abort();
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  script::list items;
  if (!script::parse(text, items, error)) std::abort();
  keys.clear();
  script::item it;
  for (script::cursor at; items.get(at, it);)
    if (it.what == script::item::key) keys.push_back({static_cast<std::uint8_t>(it.value), 0});
    else if (it.what == script::item::ext) keys.push_back({0, static_cast<std::uint8_t>(it.value)});
}

void bigmachine() {
  blank();
  static const std::vector<std::uint8_t> p = bigsession::picture();
  pc::memoryfiles[std::string(bigsession::PICTURE) + ".pcs"] = p;
}

long peakkb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  long kb = -1;
  char line[256];
  while (f && std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  if (f) std::fclose(f);
  return kb;
}

// Runs body in a child of this process and gives what it wrote back (a number), or -1.
double inchild(void (*body)(int fd), double* second = nullptr) {
  int pipes[2];
  if (pipe(pipes) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(pipes[0]);
    body(pipes[1]);
    _exit(0);
  }
  ::close(pipes[1]);
  double value = -1;
  if (pid > 0 && ::read(pipes[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) value = -1;
  if (second && (pid <= 0 || ::read(pipes[0], second, sizeof *second) != static_cast<ssize_t>(sizeof *second))) *second = -1;
  ::close(pipes[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return value;
}

void tell(int fd, double value) {
  if (::write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(1);
}

// The journal the long session leaves, made once by a child: the session kept for undo, its journal
// written as the window writes it, in a state folder of its own, and the window's state kept beside
// the program. The child also tells how much more memory the session took than the keys alone.
std::string bigjournal;
double keptpeakmb = -1, checkpointsmb = -1;
void recordbig(int fd) {
  bigkeys();
  bigmachine();
  picture::follow();  // the window's own state beside the program, kept with every checkpoint
  const int out = ::open(bigjournal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) _exit(1);
  journal::writeto(out, bigjournal);
  std::string problem;
  journal::load("", problem);
  atend = then::stop;
  const long before = peakkb();
  try {
    journal::run();
  } catch (const ended&) {
  }
  ::close(out);
  tell(fd, static_cast<double>(peakkb() - before) / 1024);
  tell(fd, static_cast<double>(rerun::footprint()) / 1048576);
}
void recordedbig() {
  if (!bigjournal.empty()) return;
  const std::string state = bigfolder() + "/state";
  mkdir(state.c_str(), 0700);
  mkdir((state + "/tintora").c_str(), 0700);
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  bigjournal = state + "/tintora/session-20270101-000000-1.journal";
  keptpeakmb = inchild(recordbig, &checkpointsmb);
  bigkeys();
}

// The peak memory of the long session kept for undo with the window's state beside it, beyond that
// of the keys the bench holds, and what its checkpoints hold at the end; the baseline is the same
// keys run from power-on with no journal.
void plainpeak(int fd) {
  bigmachine();
  atend = then::stop;
  const long before = peakkb();
  try {
    journal::run(false);
  } catch (const ended&) {
  }
  tell(fd, static_cast<double>(peakkb() - before) / 1024);
}
void BM_SessionPeakMemory1MKeysKeptForUndo(benchmark::State& state) {
  for (auto _ : state) recordedbig();
  state.counters["peak_MB"] = keptpeakmb;
  state.counters["checkpoints_MB"] = checkpointsmb;
  struct stat st{};
  stat(bigjournal.c_str(), &st);
  state.counters["journal_MB"] = static_cast<double>(st.st_size) / 1048576;
  state.counters["journal_bytes_per_key"] = static_cast<double>(st.st_size) / static_cast<double>(keys.size());
}
BENCHMARK(BM_SessionPeakMemory1MKeysKeptForUndo)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
void BM_SessionPeakMemory1MKeysKeptForUndo_Baseline(benchmark::State& state) {
  recordedbig();
  double mb = -1;
  for (auto _ : state) mb = inchild(plainpeak);
  state.counters["peak_MB"] = mb;
}
BENCHMARK(BM_SessionPeakMemory1MKeysKeptForUndo_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Whether to ask about the journal left behind, decided from its end.
void BM_DecideWhetherToAsk1MKeys(benchmark::State& state) {
  recordedbig();
  std::string found;
  for (auto _ : state) found = journal::unfinished();
  if (found != bigjournal) state.SkipWithError("the journal was not found unsaved");
}
BENCHMARK(BM_DecideWhetherToAsk1MKeys)->Unit(benchmark::kMillisecond)->Iterations(10);

// The baseline: the same decision by reading all of the journal.
void BM_DecideWhetherToAsk1MKeys_Baseline(benchmark::State& state) {
  recordedbig();
  bool lost = false;
  for (auto _ : state) {
    std::string text, error, problem;
    if (!store::read(bigjournal, text, error)) state.SkipWithError(error.c_str());
    journal::session s;
    text::parse(text, s, problem);
    lost = journal::unsaved(s);
  }
  if (!lost) state.SkipWithError("the journal was not found unsaved");
}
BENCHMARK(BM_DecideWhetherToAsk1MKeys_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// Bringing the session back: the journal read, and the program run again from its last checkpoint
// on disk to the state at its last key, which is checked against the run of the keys alone.
std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> ran{}, broughtback{};
void bringback(const std::string& text, benchmark::State& state) {
  std::string problem;
  bigmachine();
  next = keys.size();  // no key of the front end's own: the session is the journal's
  if (!journal::load(text, problem) || !problem.empty()) state.SkipWithError(("damaged: " + problem).c_str());
  atend = then::stop;
  try {
    journal::run();
  } catch (const ended&) {
  }
  pc::screenshot(broughtback);
}
void BM_BringBack1MKeys(benchmark::State& state) {
  recordedbig();
  for (auto _ : state) {
    std::string text, error;
    if (!store::read(bigjournal, text, error)) state.SkipWithError(error.c_str());
    bringback(text, state);
  }
  bigmachine();
  atend = then::stop;
  try {
    journal::run(false);
  } catch (const ended&) {
  }
  pc::screenshot(ran);
  if (ran != broughtback) state.SkipWithError("the session brought back is not the one that ran");
}
BENCHMARK(BM_BringBack1MKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline: the same journal without its checkpoints, run again from power-on.
void BM_BringBack1MKeys_Baseline(benchmark::State& state) {
  recordedbig();
  for (auto _ : state) {
    std::string text, error, plain;
    if (!store::read(bigjournal, text, error)) state.SkipWithError(error.c_str());
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t end = text.find('\n', i) + 1;
      if (text.compare(i, 14, "#= checkpoint ") != 0) plain.append(text, i, end - i);
      i = end;
    }
    bringback(plain, state);
  }
  if (ran != broughtback) state.SkipWithError("the session brought back is not the one that ran");
}
BENCHMARK(BM_BringBack1MKeys_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// Undo of the last step of the long session brought back, then its redo; the baseline is the run of
// the whole session from power-on that an undo without checkpoints would be.
void BM_UndoLastStepOf1MKeys(benchmark::State& state) {
  recordedbig();
  std::string text, error, problem;
  if (!store::read(bigjournal, text, error)) state.SkipWithError(error.c_str());
  bigmachine();
  next = keys.size();
  journal::load(text, problem);
  for (auto _ : state) state.SetIterationTime(undoandredo());
}
BENCHMARK(BM_UndoLastStepOf1MKeys)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_UndoLastStepOf1MKeys_Baseline(benchmark::State& state) {
  recordedbig();
  for (auto _ : state) {
    bigmachine();
    atend = then::stop;
    try {
      journal::run(false);  // no journal kept: the program alone
    } catch (const ended&) {
    }
  }
}
BENCHMARK(BM_UndoLastStepOf1MKeys_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace

namespace pc {

void fe_wait() {
  if (next < keys.size()) return give();
  switch (atend) {
    case then::stop: throw ended();
    case then::undo:
      atend = then::timed;
      undone = seconds();
      journal::undo();  // runs the program again, which comes back here
      throw ended();
    case then::timed:
      undone = seconds() - undone;
      undonescreen = screen();
      throw ended();
    case then::redo:
      atend = then::stop;
      journal::redo();
      throw ended();
  }
}

void fe_poll() {
  if (next < keys.size() && next == 0) give();  // the title page's first key
}
void fe_delay(int) {}
void fe_idle(int) {}

}  // namespace pc

TINTORA_BENCHMARK_MAIN()
