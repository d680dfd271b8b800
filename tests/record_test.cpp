// Recordings: what the program read in a session, written as a script that replays it exactly.
#include <gtest/gtest.h>
#include <array>
#include <string>
#include "host/record.h"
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
  bool ended = false;
  try {
    tintora::main();
  } catch (const nokeys&) {
    ended = true;
  }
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
