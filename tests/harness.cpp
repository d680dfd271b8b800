// Runs tintora-replay as a child process, so every session starts from the program's start state.
#include "tests/harness.h"
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace harness {

std::string readfile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writefile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string freshdir() {
  static std::atomic<int> counter{0};
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp ? tmp : "/tmp") + "/tintora-test-" + std::to_string(getpid());
  mkdir(base.c_str(), 0755);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
  for (char& c : name)
    if (c == '/') c = '_';
  const std::string dir = base + "/" + name + "-" + std::to_string(counter++);
  mkdir(dir.c_str(), 0755);
  return dir;
}

session run(const std::string& script, const std::string& dir, const std::string& options, bool skiptitle) {
  session s;
  s.dir = dir.empty() ? freshdir() : dir;
  const std::string scriptpath = s.dir + "/.script";
  writefile(scriptpath, (skiptitle ? "Space\n" : "") + script + "\n");
  const std::string out = s.dir + "/.out";
  const std::string cmd = std::string(REPLAY) + " --dir '" + s.dir + "' --raw '" + out + ".raw' --text '" + out +
                          ".txt' --state '" + out + ".state' " + options + " '" + scriptpath + "' 2>'" + out +
                          ".err'";
  const int rc = std::system(cmd.c_str());
  s.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  s.err = readfile(out + ".err");
  const std::string raw = readfile(out + ".raw");
  s.raw.assign(raw.begin(), raw.end());
  std::istringstream text(readfile(out + ".txt"));
  for (std::string line; std::getline(text, line);) s.text.push_back(line);
  s.state = readfile(out + ".state");
  return s;
}

std::string diff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return "sizes differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i])
      return "first difference at pixel (" + std::to_string(i % 640) + ", " + std::to_string(i / 640) + "): " +
             std::to_string(a[i]) + " and " + std::to_string(b[i]);
  return "";
}

int sx(int x) { return x + 319; }
int sy(int y) { return 175 - (static_cast<std::int16_t>(y * 93) >> 7); }

}  // namespace harness
