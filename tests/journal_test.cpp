// The session's journal as the store keeps it: a file read many times is written whole once and named
// by its hash after that; read back, the journal brings the session back as it was, and only up to
// the damage when bytes do not match the hash that names them.
#include <gtest/gtest.h>
#include <unistd.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "journal/journal.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/front.h"
#include "tests/harness.h"

using namespace harness;

namespace {

std::vector<std::uint8_t> shown() {
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> s{};
  pc::screenshot(s);
  return {s.begin(), s.end()};
}

// The program on a disk in memory holding p.pcs, in the session core until the keys are used up.
void runto(const std::string& picture) {
  pc::disk = pc::drive::memory;
  pc::memoryfiles.clear();
  pc::memoryfiles["p.pcs"] = std::vector<std::uint8_t>(picture.begin(), picture.end());
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
  tillnokeys([] { journal::run(); });
}

}  // namespace

TEST(Journal, AFileReadManyTimesIsWrittenOnceAndBroughtBackAsItWas) {
  const std::string dir = freshdir();
  writefile(dir + "/p.txt", "F3 2 Enter F5 \"p\" Enter");
  const session made = run(readfile(dir + "/p.txt"), dir);
  const std::string picture = readfile(made.dir + "/p.pcs");
  ASSERT_GT(picture.size(), 900000u) << made.err;

  setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
  std::string problem, error;
  journal::load("", problem);  // a new session
  ASSERT_TRUE(journal::keep(error)) << error;
  // Past the title page, three loads of p.pcs, a line drawn over the last.
  static bool given;
  given = false;
  polled = [] { pc::pushkey(' '); };
  source = [] {
    if (given) return;
    given = true;
    polled = nullptr;
    for (int i = 0; i < 3; i++) keys({0, 64, 'p', 13});
    keys({13, 0, 77, 0, 77, 13, '4', 13});
  };
  runto(picture);
  source = nullptr;
  const std::vector<std::uint8_t> live = shown();
  std::string text;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/state/tintora")) text = readfile(e.path().string());
  journal::finish();
  unsetenv("XDG_STATE_HOME");

  // The first read of the file: its 1,000 records as hex, once in the journal.
  std::string first;
  for (std::size_t i = 0; i < 5000; i++) first += hex(static_cast<std::uint8_t>(picture[i]));
  EXPECT_EQ(text.find(first), text.rfind(first)) << "the file's bytes are in the journal more than once";
  EXPECT_NE(text.find(first), std::string::npos);
  EXPECT_LT(text.size(), 2 * picture.size() + 40000) << "three loads take little more than the file's bytes";

  ASSERT_TRUE(journal::load(text, problem)) << problem;
  EXPECT_EQ(problem, "");
  runto(picture);
  EXPECT_EQ(diff(live, shown()), "") << "brought back from the journal";

  // One digit changed in the bytes of a read: they no longer match their hash, and the session
  // comes back up to that line.
  std::string damaged = text;
  const std::size_t at = damaged.find(first) + 100;
  damaged[at] = damaged[at] == '0' ? '1' : '0';
  const int line = static_cast<int>(std::count(damaged.begin(), damaged.begin() + static_cast<long>(at), '\n')) + 1;
  ASSERT_TRUE(journal::load(damaged, problem));
  EXPECT_EQ(problem, "line " + std::to_string(line) + " is damaged");
  runto(picture);
  // A reference to bytes never written whole is damage too.
  std::string unnamed = text;
  const std::size_t def = unnamed.find(" =");
  unnamed.replace(def + 2, 16, "0123456789ABCDEF");
  ASSERT_TRUE(journal::load(unnamed, problem));
  EXPECT_NE(problem, "");
  runto(picture);
  pc::disk = pc::drive::host;
}
