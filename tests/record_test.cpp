// Recordings: what the program read in a session, written as a script that replays it exactly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <string>
#include <thread>
#include "host/record.h"
#include "journal/journal.h"
#include "loop/loop.h"
#include "pc/machine.h"
#include "tests/front.h"
#include "tests/harness.h"

using namespace harness;

// A window left on the title page for 30 hours: the wait before the first key is longer than a
// script's longest wait:MS, so the recording writes it as several, and the runner repeats it.
TEST(Recording, ThirtyHoursOnTheTitlePageReplay) {
  constexpr std::uint64_t thirty = 30ull * 3600 * 1000;
  const std::string dir = freshdir(), path = dir + "/long.script";
  std::string error;
  pc::reset();
  journal::poweron();  // the program as it starts, whatever a test before left
  ASSERT_TRUE(record::start(path, "a long title page", error)) << error;
  polled = [] {
    if (pc::clock >= thirty) pc::pushkey(' ');
  };
  static bool given = false;
  given = false;
  source = [] {
    if (!given) keys({0, 80, 0, 77, 13});  // after the title page: Down, Right, Enter
    given = true;
  };
  const bool ended = tillnokeys(tintora::main);
  polled = nullptr;
  source = nullptr;
  record::stop();
  ASSERT_TRUE(ended);
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> live{};
  pc::screenshot(live);

  const std::string recorded = readfile(path);
  EXPECT_NE(recorded.find("wait:100000000\nwait:8000000\n"), std::string::npos) << recorded;
  const session again = run(recorded, freshdir(), "", false);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(diff(screen(live.begin(), live.end()), again.raw), "");
}

namespace {

// The reader of a one-page pipe that a printer sends to, taking 200 bytes each time the printer
// waits, and the bytes it has had.
int reader = -1;
std::string got;

void takesome() {
  char b[200];
  const ssize_t n = ::read(reader, b, sizeof b);
  if (n > 0) got.append(b, static_cast<std::size_t>(n));
}

}  // namespace

// Esc during a dump to a slowly read pipe stops it between bands. The recording holds the printer's
// statuses, so the runner's printer, a file that takes every byte at once, waits as the pipe made
// the program wait, the Esc comes between the same bands, and the printout ends where it ended live.
TEST(Recording, DumpStoppedByEscReplaysAsItRan) {
  const std::string dir = freshdir(), path = dir + "/dump.script", fifo = dir + "/p.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);
  got.clear();
  writefile(dir + "/tintora.cnf", "1 test.pdf ");
  writefile(dir + "/test.pdf", "41 42 43 44\n");
  std::array<char, 4096> here{};
  ASSERT_NE(getcwd(here.data(), here.size()), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::string error;
  pc::reset();
  journal::poweron();
  pc::lptpath[0] = fifo;
  ASSERT_TRUE(record::start(path, "a dump stopped", error)) << error;
  keys({' ', 0, 67, 'n'});  // the title page, F9, no grey
  idled = takesome;
  static bool stopped = false;
  stopped = false;
  polled = [] {
    if (got.size() >= 14000 && !stopped) pc::pushkey(27);
    stopped = stopped || got.size() >= 14000;
  };
  const bool ended = tillnokeys(tintora::main);
  idled = nullptr;
  polled = nullptr;
  record::stop();
  ASSERT_TRUE(ended);
  ASSERT_TRUE(stopped);
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> live{};
  pc::screenshot(live);
  // What the printer still holds reaches the pipe while it is read.
  std::thread drain([] {
    for (;;) {
      pollfd p{reader, POLLIN, 100};
      ::poll(&p, 1, 100);
      char b[4096];
      const ssize_t n = ::read(reader, b, sizeof b);
      if (n > 0) got.append(b, static_cast<std::size_t>(n));
      if (n == 0) return;
    }
  });
  pc::closeprinters();
  drain.join();
  ::close(reader);
  ASSERT_EQ(chdir(here.data()), 0);
  pc::lptpath[0] = "lpt1.prn";

  ASSERT_GT(got.size(), 14000u);
  ASSERT_LT(got.size(), 32576u) << "the dump was not stopped";
  EXPECT_EQ(got.substr(got.size() - 3), "\x1B\x32\x0C");
  const std::string recorded = readfile(path);
  EXPECT_NE(recorded.find("printer:144*"), std::string::npos) << recorded.substr(0, 2000);
  const std::string again = freshdir();
  writefile(again + "/tintora.cnf", "1 test.pdf ");
  writefile(again + "/test.pdf", "41 42 43 44\n");
  const session s = run(recorded, again, "", false);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(bytediff(got, readfile(again + "/lpt1.prn")), "");
  EXPECT_EQ(diff(screen(live.begin(), live.end()), s.raw), "");
}
