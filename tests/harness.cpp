// Runs tintora-replay as a child process, so every session starts from the program's start state;
// builds the files the program reads and writes byte by byte, and finds the first difference.
#include "tests/harness.h"
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace harness {

namespace {

// A final newline adds no empty entry, and empty text gives an empty vector.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// check the size of what they get.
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

// Gives each call its own folder under one base per process. If that fails, the test is marked
// failed and the shared base is returned instead.
std::string freshdir() {
  // A folder made by mkdtemp is new even when an earlier run of the same process id left one behind;
  // it is opened to all so that a test run as another user can reach its files.
  const char* tmp = std::getenv("TMPDIR");
  std::string base = std::string(tmp ? tmp : "/tmp") + "/tintora-test-" + std::to_string(getpid());
  // The result is ignored because the base usually exists already after the first call; a real
  // failure shows up at mkdtemp.
  mkdir(base.c_str(), 0755);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "x";
  // Names of parameterised tests contain slashes, which would otherwise be taken for subfolders.
  for (char& c : name)
    if (c == '/') c = '_';
  std::string dir = base + "/" + name + "-XXXXXX";
  // mkdtemp replaces the X's in place, so dir holds the real name afterwards.
  if (!mkdtemp(dir.data())) {
    ADD_FAILURE() << "cannot make a folder under " << base << ": " << std::strerror(errno);
    return base;
  }
  chmod(dir.c_str(), 0755);
  return dir;
}

namespace {

// Writes the script, runs the replay through the shell and collects its output files. The wrapper
// is put directly before the program's path, so it must be empty or end in a space. Paths stand in
// single quotes and must not contain one. The dot in front of the file names keeps them out of
// names().
session launch(const std::string& wrapper, const std::string& script, const std::string& dir,
               const std::string& options, bool skiptitle) {
  session s;
  s.dir = dir.empty() ? freshdir() : dir;
  const std::string scriptpath = s.dir + "/.script";
  writefile(scriptpath, (skiptitle ? "Space\n" : "") + script + "\n");
  const std::string out = s.dir + "/.out";
  const std::string cmd = wrapper + std::string(REPLAY) + " --dir '" + s.dir + "' --raw '" + out + ".raw' --text '" + out +
                          ".txt' --state '" + out + ".state' " + options + " '" + scriptpath + "' 2>'" + out +
                          ".err'";
  const int rc = std::system(cmd.c_str());
  // -1 stands for a command that did not exit normally.
  s.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  s.err = readfile(out + ".err");
  const std::string raw = readfile(out + ".raw");
  s.raw.assign(raw.begin(), raw.end());
  s.text = lines(readfile(out + ".txt"));
  s.state = readfile(out + ".state");
  return s;
}

}  // namespace

session run(const std::string& script, const std::string& dir, const std::string& options, bool skiptitle) {
  return launch("", script, dir, options, skiptitle);
}

// timeout ends the child after the given seconds, with a kill five seconds later if it is still
// running; a run stopped by the first signal has status 124.
session within(int seconds, const std::string& script, const std::string& dir, const std::string& options,
               bool skiptitle) {
  return launch("timeout -k 5 " + std::to_string(seconds) + " ", script, dir, options, skiptitle);
}

// The child inherits both the size limit and the ignored signal. With SIGXFSZ ignored, a write
// past the limit fails with an error instead of killing the process. The limit also covers the
// script file written by this process.
session filelimited(const std::string& script, const std::string& dir, long bytes) {
  rlimit old{}, limit{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Only the soft limit is lowered; the hard limit stays, so the old value can be restored without
  // privileges.
  limit = old;
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
  const auto oldsignal = std::signal(SIGXFSZ, SIG_IGN);
  const session s = run(script, dir);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldsignal);
  return s;
}

// Root ignores mode bits, so under root the folder goes to user 65534, the one unprivileged() runs
// as, while the file itself keeps its owner and mode 0. The path needs a folder and a parent above
// the file.
void unreadable(const std::string& path) {
  chmod(path.c_str(), 0);
  if (geteuid() == 0) {
    // nobody must reach the folder, whatever the mask its parent was made with.
    const std::string dir = path.substr(0, path.rfind('/'));
    chmod(dir.substr(0, dir.rfind('/')).c_str(), 0755);
    if (chown(dir.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot hand " << dir << " to nobody";
  }
}

session unprivileged(const std::string& script, const std::string& dir) {
  return launch(geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "", script, dir, "", true);
}

// Splits the keys at spaces and quotes numbers of two or more digits: F3 10 Enter becomes F3 "10"
// Enter, while a single 9 stays bare. An empty token from a leading or double space adds just a
// space.
session checked(const std::string& keys, const std::string& dir) {
  std::string script;
  std::size_t i = 0;
  while (i < keys.size()) {
    const std::size_t end = std::min(keys.find(' ', i), keys.size());
    const std::string token = keys.substr(i, end - i);
    if (token.size() > 1 && token.find_first_not_of("0123456789") == std::string::npos)
      script += "\"" + token + "\"";
    else
      script += token;
    script += ' ';
    i = end + 1;
  }
  session s = run(script, dir);
  EXPECT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.raw.size(), 640u * 350u) << "no screen for: " << keys;
  // After a failure the screen and text still get their full size, so callers can index pixels and
  // text[24]; the fillers make later comparisons fail rather than crash.
  if (s.raw.size() != 640u * 350u) s.raw.assign(640 * 350, 255);
  s.text.resize(25, std::string(80, '?'));
  return s;
}

std::set<std::string> names(const std::string& dir) {
  std::set<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.insert(e->d_name);
    closedir(d);
  }
  return out;
}

snap readsnap(const std::string& prefix) {
  snap s;
  const std::string raw = readfile(prefix + ".raw");
  s.raw.assign(raw.begin(), raw.end());
  s.text = lines(readfile(prefix + ".txt"));
  return s;
}

std::string state(int row, int column, int t) {
  return "row " + std::to_string(row) + "\ncolumn " + std::to_string(column) + "\nt " + std::to_string(t) + "\n";
}

// The step is set to 1 first, so the repeat counts are plane units, and it stays 1 afterwards.
// From (1, 1) to (41, 1) the keys are s 1 Enter Right*40. The spaces at both ends let it stand
// between other keys.
std::string moveto(int fx, int fy, int tx, int ty) {
  std::string k = " s 1 Enter";
  if (tx > fx) k += " Right*" + std::to_string(tx - fx);
  if (tx < fx) k += " Left*" + std::to_string(fx - tx);
  if (ty > fy) k += " Up*" + std::to_string(ty - fy);
  if (ty < fy) k += " Down*" + std::to_string(fy - ty);
  return k + " ";
}

// Here y is a screen row counted downwards from the start at 175, so y = 100 gives Up*75. The
// horizontal moves come before the function key, the vertical ones after it.
std::string boxat(const char* fkey, int from, int x, int y) {
  std::string k = "s 1 Enter ";
  if (x > from) k += "Right*" + std::to_string(x - from) + " ";
  if (x < from) k += "Left*" + std::to_string(from - x) + " ";
  k += fkey;
  if (y < 175) k += " Up*" + std::to_string(175 - y);
  if (y > 175) k += " Down*" + std::to_string(y - 175);
  return k;
}

std::string diff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return "sizes differ: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i])
      return "first difference at pixel (" + std::to_string(i % 640) + ", " + std::to_string(i / 640) + "): " +
             std::to_string(a[i]) + " and " + std::to_string(b[i]);
  return "";
}

// Both end rows are included. Only got is checked for size; want must be a full screen.
std::string rowsdiff(const screen& want, const screen& got, int y0, int y1) {
  if (got.size() != 640 * 350) return "no screen was written";
  for (int y = y0; y <= y1; y++)
    for (int x = 0; x < 640; x++)
      if (want[y * 640 + x] != got[y * 640 + x])
        return "first difference at pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): expected " +
               std::to_string(want[y * 640 + x]) + ", got " + std::to_string(got[y * 640 + x]);
  return "";
}

std::string rowsdiff(const session& s, const screen& want, int y0, int y1) {
  if (s.raw.size() != 640u * 350u) return "no screen (" + std::to_string(s.raw.size()) + " bytes): " + s.err;
  return rowsdiff(want, s.raw, y0, y1);
}

// Leaves out the top 14 pixel rows, the height of one of the 25 text lines, so messages there may
// differ. Rows in the result count from there: row 0 is screen row 14.
std::string lowerdiff(const session& a, const session& b) {
  if (a.raw.size() != 640u * 350u || b.raw.size() != 640u * 350u) return "no screen: " + a.err + b.err;
  return diff(screen(a.raw.begin() + 640 * 14, a.raw.end()), screen(b.raw.begin() + 640 * 14, b.raw.end()));
}

// The masks keep the low byte, so a negative char such as -1 gives FF.
std::string hex(int v) {
  const char* digits = "0123456789ABCDEF";
  return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

std::string bytediff(const std::string& want, const std::string& got) {
  const std::size_t n = std::min(want.size(), got.size());
  for (std::size_t i = 0; i < n; i++)
    if (want[i] != got[i])
      return "first difference at byte " + std::to_string(i) + ": expected " + hex(want[i]) + ", got " +
             hex(got[i]) + " (lengths " + std::to_string(want.size()) + " and " + std::to_string(got.size()) + ")";
  if (want.size() != got.size())
    return "lengths differ: expected " + std::to_string(want.size()) + ", got " + std::to_string(got.size());
  return "";
}

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// Low byte first: 319 gives 3F 01, and -1 gives FF FF.
std::string le16(int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF}); }

std::string rec(int x, int y, int z) { return le16(x) + le16(y) + bytes({z & 0xFF}); }

// Records run row by row from the top, left to right, with colour 0 left out; the order matters
// because files are compared byte by byte.
std::string pcsof(const screen& pic) {
  std::string out;
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++)
      if (int c = pic[y * 640 + x]) out += rec(x, y, c);
  return out + picend;
}

// The block is 2a wide and 3a/2 high, stored from its bottom row up, with positions relative to
// its lower left corner. For a = 40 it covers columns x1 - 40 to x1 + 39 and rows y1 + 30 up to y1
// - 29.
std::string catof(const screen& pic, int x1, int y1, int a) {
  const int v = a * 3 / 4, d = a * 3 / 2, c = 2 * a;
  std::string out = le16(a);
  for (int y = 0; y < d; y++)
    for (int x = 0; x < c; x++) {
      const int px = x1 - a + x, py = y1 + v - y;
      // The bounds test must come first, as a block near the edge reaches outside the picture
      // array.
      if (onscreen(px, py) && pic[py * 640 + px]) out += rec(x, y, pic[py * 640 + px]);
    }
  return out + blockend;
}

std::string head(const codes& c) { return bytes({0x1B, c.setup1, c.setup2}) + std::string(12, '\x0A'); }

// Prints the picture on its side: each band takes eight columns, starting at the right edge, and
// sends one byte per screen row. Band 0 covers columns 639 to 632 and band 79 columns 7 to 0, so
// bands must not exceed 80.
std::string monostream(const screen& pic, const codes& c, int bands, bool stopped) {
  const int background = pic[0];
  std::string out = head(c);
  for (int b = 0; b < bands; b++) {
    const int x = 639 - 8 * b;
    // The count is low byte first: 0x0191 is 401, the 80 blank bytes plus the 321 rows from 15 to
    // 335. Changing either means changing the count.
    out += bytes({0x1B, c.mono, 0x91, 0x01}) + std::string(80, '\0');
    for (int y = 15; y <= 335; y++) {
      int dots = 0;
      for (int i = 0; i < 8; i++)
        if (pic[y * 640 + x - i] != background) dots |= 0x80 >> i;
      out += static_cast<char>(dots);
    }
    out += "\x0D\x0A";
  }
  return out + (stopped ? "\x1B\x32" : "") + "\x0C";
}

int sx(int x) { return x + 319; }
// Scales by 93/128 and turns the axis over. The shift rounds down, so y = 0 and y = 1 share row
// 175 while y = -1 is row 176. The product must fit 16 bits, which holds for y from -352 to 352.
int sy(int y) { return 175 - (static_cast<std::int16_t>(y * 93) >> 7); }

bool onscreen(int x, int y) { return x >= 0 && x < 640 && y >= 0 && y < 350; }

// Each arm runs from -5 to +4 around the centre, which is in both arms. Vertical neighbours can
// fall on the same pixel, and nothing is clipped: at x = -315 the first column is -1.
std::vector<std::pair<int, int>> crosshair(int x, int y) {
  std::vector<std::pair<int, int>> at;
  for (int k = -5; k < 5; k++) at.push_back({sx(x + k), sy(y)});
  for (int k = -5; k < 5; k++) at.push_back({sx(x), sy(y + k)});
  return at;
}

}  // namespace harness
