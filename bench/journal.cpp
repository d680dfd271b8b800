// Benchmarks of the session's journal: undo of the last step of a long session (the program runs
// again from its last checkpoint), beside the run of the whole session that an undo without
// checkpoints would be; and the journal's cost per key, beside the program's own time per key.
#include "bench/main.h"
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "journal/journal.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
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
void picture() {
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

void machine() {
  journal::poweron();
  pc::reset();
  pc::disk = pc::drive::memory;
  pc::memoryfiles.clear();
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
  picture();
  next = 0;
}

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

void BM_UndoLastStepOf100000Keys(benchmark::State& state) {
  record();
  for (auto _ : state) {
    // Back at the end of the session (itself a run again), then the undo, timed, and the redo.
    atend = then::undo;
    try {
      journal::run();
    } catch (const ended&) {
    }
    state.SetIterationTime(undone);
    atend = then::redo;
    try {
      journal::run();
    } catch (const ended&) {
    }
  }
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
