// The stand-in that serves a session's tape back to the program, and the checkpoints that shorten it.
#include "journal/rerun.h"
#include <array>
#include <bit>
#include <ctime>
#include <cstring>
#include <memory>
#include <set>
#include <tuple>
#include <type_traits>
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

globals initial;        // as they are before the program first runs
bool captured = false;  // initial holds them

// What a checkpoint holds of one part of the machine: its value, or for display memory, chunks of
// it shared with the checkpoint before wherever they did not change, so that checkpoints of a
// picture that changes a little at a time cost little more than one.
template <typename T>
struct held {
  T value;
  void take(const T& now, const held*) { value = now; }
  void give(T& now) const { now = value; }
  template <typename F> void bytes(F&& f) const { f(&value, sizeof value); }
  template <typename F> void fill(F&& f) { f(&value, sizeof value); }
};
using memory = decltype(pc::vram);
constexpr std::size_t CHUNK = 4096;
constexpr std::size_t CHUNKS = sizeof(memory) / CHUNK;
static_assert(sizeof(memory) % CHUNK == 0 && std::is_trivially_copyable_v<memory>);
using chunk = std::array<std::uint8_t, CHUNK>;
template <>
struct held<memory> {
  std::array<std::shared_ptr<const chunk>, CHUNKS> chunks;
  void take(const memory& now, const held* before) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(&now);
    for (std::size_t i = 0; i < CHUNKS; i++) {
      const std::uint8_t* part = from + i * CHUNK;
      if (before && std::memcmp(before->chunks[i]->data(), part, CHUNK) == 0) {
        chunks[i] = before->chunks[i];
      } else {
        auto c = std::make_shared<chunk>();
        std::memcpy(c->data(), part, CHUNK);
        chunks[i] = std::move(c);
      }
    }
  }
  void give(memory& now) const {
    auto* to = reinterpret_cast<std::uint8_t*>(&now);
    for (std::size_t i = 0; i < CHUNKS; i++) std::memcpy(to + i * CHUNK, chunks[i]->data(), CHUNK);
  }
  // As bytes, plane after plane: a picture's planes each hold long runs, which the four side by
  // side do not.
  static constexpr std::size_t PLANES = std::tuple_size_v<memory::value_type>, PLANE = sizeof(memory) / PLANES;
  template <typename F> void bytes(F&& f) const {
    std::vector<std::uint8_t> plane(PLANE);
    for (std::size_t p = 0; p < PLANES; p++) {
      for (std::size_t i = 0; i < sizeof(memory); i += PLANES) plane[i / PLANES] = (*chunks[i / CHUNK])[i % CHUNK + p];
      f(plane.data(), PLANE);
    }
  }
  template <typename F> void fill(F&& f) {
    std::vector<std::uint8_t> all(sizeof(memory)), plane(PLANE);
    for (std::size_t p = 0; p < PLANES; p++) {
      f(plane.data(), PLANE);
      for (std::size_t i = 0; i < PLANE; i++) all[i * PLANES + p] = plane[i];
    }
    for (std::size_t c = 0; c < CHUNKS; c++) {
      auto n = std::make_shared<chunk>();
      std::memcpy(n->data(), all.data() + c * CHUNK, CHUNK);
      chunks[c] = std::move(n);
    }
  }
};
template <typename... T>
std::tuple<held<T>...> helds(const std::tuple<T&...>&);
using machine = decltype(helds(pc::state()));

struct checkpoint {
  std::size_t at;  // tape position
  std::uint64_t number;  // how many were taken before it
  machine state;
  globals program;
  std::vector<std::shared_ptr<const std::string>> aside;  // shared with the one before when the same
};
std::vector<std::unique_ptr<checkpoint>> checkpoints;  // by tape position
std::uint64_t taken = 0;  // checkpoints taken in the session

void take(checkpoint& c, const checkpoint* before) {
  std::apply([&](auto&... part) {
    std::apply([&](auto&... now) {
      if (before)
        std::apply([&](const auto&... old) { (part.take(now, &old), ...); }, before->state);
      else
        (part.take(now, nullptr), ...);
    }, pc::state());
  }, c.state);
  c.program = program();
  std::vector<std::string> states;
  keepaside(states);
  for (std::size_t i = 0; i < states.size(); i++) {
    if (before && i < before->aside.size() && *before->aside[i] == states[i]) c.aside.push_back(before->aside[i]);
    else c.aside.push_back(std::make_shared<const std::string>(std::move(states[i])));
  }
}

void give(const checkpoint& c) {
  std::apply([&](const auto&... part) { std::apply([&](auto&... now) { (part.give(now), ...); }, pc::state()); }, c.state);
  pc::decoderegisters();
  program() = c.program;
  std::vector<std::string> states;
  for (const auto& a : c.aside) states.push_back(*a);
  putaside(&states);
}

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

double elapsed = 0;                 // the monotonic clock then
// The thread's time costs a call into the kernel, the monotonic clock none: the thread cannot have
// worked longer than the clock ran, so the one is read only once the other has run long enough.
double monotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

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
  elapsed = monotonic();
  const bool again = !s.tape.empty();
  for (const auto& c : checkpoints)
    if (again && c->at <= s.tape.size()) resume = c.get();
  pc::feedfrom(again ? &standin : nullptr);
}

std::size_t position() { return at; }

bool resting(bool plain) {
  if (!pc::rerunning() || !resume || !plain) return false;
  give(*resume);
  at = resume->at;
  resume = nullptr;
  return true;
}

bool maybecheckpoint(std::size_t where) {
  if (resume || monotonic() - elapsed < SPACING || threadtime() - worked < SPACING || (!checkpoints.empty() && checkpoints.back()->at >= where)) return false;
  auto c = std::make_unique<checkpoint>();
  c->at = where;
  c->number = taken++;
  take(*c, checkpoints.empty() ? nullptr : checkpoints.back().get());
  checkpoints.push_back(std::move(c));
  thin();
  worked = threadtime();
  elapsed = monotonic();
  return true;
}

// A checkpoint's image: each part of the machine and of the program as it lies in memory, then
// the front ends' states, each after its length.
namespace {

template <typename T>
void plain(const T& v, std::string& out) {
  static_assert(std::is_trivially_copyable_v<T>);
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void length(std::uint32_t n, std::string& out) { plain(n, out); }

struct reader {
  const std::string& from;
  std::size_t at = 0;
  bool fits(std::size_t n) const { return n <= from.size() - at; }
  bool take(void* to, std::size_t n) {
    if (!fits(n)) return false;
    std::memcpy(to, from.data() + at, n);
    at += n;
    return true;
  }
  // A flag is 0 or 1: any other byte is no checkpoint's.
  template <typename T>
  bool value(T& v) {
    if constexpr (std::is_same_v<T, bool>) {
      std::uint8_t b = 0;
      if (!take(&b, 1) || b > 1) return false;
      v = b != 0;
      return true;
    } else {
      return take(&v, sizeof v);
    }
  }
};

}  // namespace

std::string image(std::size_t& where) {
  std::string out;
  if (checkpoints.empty()) return out;
  const checkpoint& c = *checkpoints.back();
  where = c.at;
  std::apply([&](const auto&... part) {
    (part.bytes([&](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }), ...);
  }, c.state);
  std::apply([&](const auto&... v) { (plain(v, out), ...); }, c.program);
  length(static_cast<std::uint32_t>(c.aside.size()), out);
  for (const auto& a : c.aside) {
    length(static_cast<std::uint32_t>(a->size()), out);
    out += *a;
  }
  return out;
}

bool adopt(std::size_t where, const std::string& bytes) {
  auto c = std::make_unique<checkpoint>();
  reader r{bytes};
  bool ok = true;
  std::apply([&](auto&... part) {
    (part.fill([&](void* p, std::size_t n) { ok = r.take(p, n) && ok; }), ...);
  }, c->state);
  std::apply([&](auto&... v) { ((ok = r.value(v) && ok), ...); }, c->program);
  std::uint32_t n = 0;
  ok = ok && r.take(&n, sizeof n) && n <= 16;
  for (std::uint32_t i = 0; ok && i < n; i++) {
    std::uint32_t size = 0;
    ok = r.take(&size, sizeof size) && r.fits(size);
    if (!ok) break;
    c->aside.push_back(std::make_shared<const std::string>(bytes.substr(r.at, size)));
    r.at += size;
  }
  if (!ok || r.at != bytes.size()) return false;
  drop(where);
  c->at = where;
  c->number = taken++;
  checkpoints.push_back(std::move(c));
  return true;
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

std::size_t footprint() {
  std::set<const void*> seen;
  std::size_t bytes = 0;
  for (const auto& c : checkpoints) {
    bytes += sizeof *c;
    for (const auto& k : std::get<0>(c->state).chunks)
      if (seen.insert(k.get()).second) bytes += CHUNK;
    for (const auto& a : c->aside)
      if (seen.insert(a.get()).second) bytes += a->size();
  }
  return bytes;
}

void clear() {
  checkpoints.clear();
  taken = 0;
  resume = nullptr;
}

}  // namespace rerun
