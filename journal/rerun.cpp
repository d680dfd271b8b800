// The stand-in that serves a session's tape back to the program, and the checkpoints that shorten it.
#include "journal/rerun.h"
#include <array>
#include <bit>
#include <ctime>
#include <cstring>
#include <memory>
#include <tuple>
#include "pc/frontend.h"
#include "pc/machine.h"
#include "print/print.h"
#include "screen/screen.h"

namespace rerun {

namespace {

// The program's own state outside its call stack and the PC's, as their owners list them.
auto program() { return std::tuple_cat(tintora::screenstate(), tintora::printstate()); }
template <typename... T>
std::tuple<T...> values(const std::tuple<T&...>&);
using globals = decltype(values(program()));
using machine = decltype(values(pc::state()));

globals initial;        // as they are before the program first runs
bool captured = false;  // initial holds them

struct checkpoint {
  std::size_t at;  // tape position
  std::uint64_t number;  // how many were taken before it
  machine state;
  globals program;
  std::vector<std::string> aside;
};
std::vector<std::unique_ptr<checkpoint>> checkpoints;  // by tape position
std::uint64_t taken = 0;  // checkpoints taken in the session

// Checkpoints thin out with age: of those taken between 2^k and 2^(k+1) checkpoints ago, two stay,
// so a session keeps about twice the logarithm of its length, dense near the present where undo
// goes most, and a run again to an old step starts at most about twice its distance back.
void thin() {
  constexpr int KEEP = 2;
  std::array<int, 64> kept{};
  for (std::size_t i = checkpoints.size(); i-- > 0;) {
    const std::uint64_t age = taken - checkpoints[i]->number;
    const auto bucket = static_cast<std::size_t>(std::bit_width(age));
    if (++kept[bucket] > KEEP) checkpoints.erase(checkpoints.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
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

journal::session* on = nullptr;  // the session being run again
std::size_t at = 0;   // next tape event to give
int given = 0;        // how many times tape[at] (a repeated answer) was given
int polled = 0;       // kbhit calls since the last key given
int waiting = 0;      // kbhit calls since the last key or answer given

void golive() {
  pc::feedfrom(nullptr);
  wentlive();
}

void damaged() {
  nomatch(at);
  golive();
}

void givekey() {
  const journal::event& e = on->tape[at++];
  for (int i = 0; i < e.n; i++) pc::pushkey(e.codes[static_cast<std::size_t>(i)]);
  polled = 0;
  given = 0;
  waiting = 0;
}

void wait() {
  if (at < on->tape.size() && on->tape[at].key) return givekey();
  if (at < on->tape.size()) damaged();
  else golive();
  pc::from().wait();
}

// A dump checks the keyboard once between bands, among the printer's answers; a program that keeps
// checking while the tape holds an answer next (a title page that would never end) has left it.
constexpr int ANSWERPOLLS = 1000;

void poll() {
  if (at < on->tape.size()) {
    const journal::event& e = on->tape[at];
    if (e.key && polled >= e.polls) return givekey();
    if (!e.key && ++waiting > ANSWERPOLLS) {
      damaged();
      return pc::from().poll();
    }
    polled++;
    return;
  }
  golive();
  pc::from().poll();
}

void pause(int) {}

bool answer(pc::service s, int& result, std::uint8_t* bytes, int count) {
  if (at >= on->tape.size()) {
    golive();
    return false;
  }
  const journal::event& e = on->tape[at];
  const bool read = s == pc::service::read && e.result > 0;
  if (e.key || e.s != s || (read && (e.result > count || e.bytes.size() != static_cast<std::size_t>(e.result)))) {
    damaged();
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

const pc::source standin = {wait, poll, pause, pause, answer};

}  // namespace

void start(journal::session& s) {
  on = &s;
  at = 0;
  given = polled = waiting = 0;
  resume = nullptr;
  worked = threadtime();
  const bool again = !s.tape.empty();
  for (const auto& c : checkpoints)
    if (again && c->at <= s.tape.size()) resume = c.get();
  pc::feedfrom(again ? &standin : nullptr);
}

std::size_t position() { return at; }

bool resting(bool plain) {
  if (!pc::rerunning() || !resume || !plain) return false;
  pc::state() = resume->state;
  pc::decoderegisters();
  program() = resume->program;
  putaside(&resume->aside);
  at = resume->at;
  resume = nullptr;
  return true;
}

void maybecheckpoint(std::size_t where) {
  if (threadtime() - worked < SPACING || (!checkpoints.empty() && checkpoints.back()->at >= where)) return;
  auto c = std::make_unique<checkpoint>();
  c->at = where;
  c->number = taken++;
  c->state = pc::state();
  c->program = program();
  keepaside(c->aside);
  checkpoints.push_back(std::move(c));
  thin();
  worked = threadtime();
}

void poweron() {
  if (!captured) {
    initial = program();
    captured = true;
  }
  program() = initial;
}

void drop(std::size_t cut) {
  while (!checkpoints.empty() && checkpoints.back()->at > cut) checkpoints.pop_back();
}

void clear() {
  checkpoints.clear();
  taken = 0;
  resume = nullptr;
}

}  // namespace rerun
