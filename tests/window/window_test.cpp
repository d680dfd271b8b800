// The window, driven as a user drives it: a private X server, keys through xdotool, and what the
// window shows read back from the X screen and held against tintora-replay on the same keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "host/png.h"
#include "pc/machine.h"
#include "tests/harness.h"
#include "tests/window/xserver.h"

namespace {

using xtest::geometry;
using xtest::shot;

// One key as xdotool names it, and as the key script names the codes the program should get.
struct key {
  const char* xdo;
  const char* token;
};

using harness::readfile;
using harness::writefile;

std::string colour(std::uint32_t rgb) {
  std::array<char, 8> b{};
  std::snprintf(b.data(), b.size(), "%06X", rgb & 0xFFFFFF);
  return b.data();
}

// The picture inside a window of w x h: 640 x 350 shown at 4:3, as large as fits, centred.
geometry picture(const geometry& window) {
  geometry p;
  p.w = std::min(window.w, window.h * 4 / 3);
  p.h = p.w * 3 / 4;
  p.x = window.x + (window.w - p.w) / 2;
  p.y = window.y + (window.h - p.h) / 2;
  return p;
}

// Holds the X screen against a 640 x 350 screen of colour indexes: the centre of every EGA pixel,
// scaled into the picture, must show that pixel's palette colour, and the bars beside or below the
// picture must be black. The picture must be at least twice 640 x 350, so that every EGA pixel has
// a screen pixel wholly inside it at its centre, clear of the blended edges. Empty when they agree, else the number of differences and the first one.
std::string compare(const shot& s, const geometry& window, const std::vector<std::uint8_t>& raw) {
  if (raw.size() != static_cast<std::size_t>(pc::SCREENW * pc::SCREENH))
    return "the replay wrote " + std::to_string(raw.size()) + " bytes, not 224000";
  if (window.x < 0 || window.y < 0 || window.x + window.w > s.w || window.y + window.h > s.h)
    return "the window lies partly off the X screen";
  const geometry p = picture(window);
  int differences = 0;
  std::string first;
  for (int y = 0; y < pc::SCREENH; y++)
    for (int x = 0; x < pc::SCREENW; x++) {
      const int X = p.x + static_cast<int>((x + 0.5) * p.w / pc::SCREENW);
      const int Y = p.y + static_cast<int>((y + 0.5) * p.h / pc::SCREENH);
      const std::uint32_t want = pc::palette[raw[static_cast<std::size_t>(y) * pc::SCREENW + x]];
      const std::uint32_t got = s.at(X, Y);
      if (got == want) continue;
      if (!differences++)
        first = "EGA pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") at X (" + std::to_string(X) +
                ", " + std::to_string(Y) + ") shows " + colour(got) + ", the replay has " + colour(want);
    }
  for (int Y = window.y; Y < window.y + window.h; Y++)
    for (int X = window.x; X < window.x + window.w; X++) {
      if (X >= p.x && X < p.x + p.w && Y >= p.y && Y < p.y + p.h) continue;
      if (s.at(X, Y) == 0) continue;
      if (!differences++)
        first = "the bar at X (" + std::to_string(X) + ", " + std::to_string(Y) + ") shows " + colour(s.at(X, Y));
    }
  if (!differences) return "";
  return std::to_string(differences) + " differences; first: " + first;
}

class Window : public ::testing::Test {
 protected:
  xtest::server x;
  xtest::child tintora;
  std::string dir;     // the program's current directory
  std::string window;  // its X window id
  std::string box;     // the id of a question it asks
  geometry place;

  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
      if (xtest::which(tool).empty()) GTEST_SKIP() << tool << " is not installed";
    std::string error;
    ASSERT_TRUE(x.start(error)) << error;
    std::string tmp = (std::getenv("TMPDIR") && *std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    tmp += "/tintora-window-XXXXXX";
    ASSERT_NE(mkdtemp(tmp.data()), nullptr);
    dir = tmp;
    // A user who has opened the key card before: the window names Shift+F1 no more.
    std::filesystem::create_directories(state() + "/tintora");
    writefile(seen(), "");
  }

  std::string seen() { return state() + "/tintora/key-card-seen"; }

  void TearDown() override {
    tintora.kill();
    x.wm.kill();
    x.xvfb.kill();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  std::string err() { return readfile(dir + "/stderr"); }

  std::string statehome;  // XDG_STATE_HOME for the window, when not state()
  std::string state() { return dir + "/state"; }  // the sessions' journals, and no other sessions'

  // Starts the window and waits until it shows the title page; with asked, until it asks whether
  // to bring back the last session instead.
  void open(const std::vector<std::string>& options = {}, const std::vector<std::string>& extra = {},
            const std::string& title = "Tintora", bool asked = false) {
    std::vector<std::string> argv = {TINTORA};
    argv.insert(argv.end(), options.begin(), options.end());
    std::vector<std::string> env = x.env();
    env.push_back("XDG_STATE_HOME=" + (statehome.empty() ? state() : statehome));
    env.insert(env.end(), extra.begin(), extra.end());
    ASSERT_TRUE(tintora.start(argv, env, dir, dir + "/stdout", dir + "/stderr"));
    std::vector<std::string> found;
    const std::size_t want = asked ? 2 : 1;
    ASSERT_TRUE(xtest::until([&] { return (found = x.windows(title)).size() >= want || !tintora.running(); }, 30))
        << "no window named " << title << " appeared; stderr: " << err();
    ASSERT_TRUE(tintora.running()) << "tintora ended at once with wait status " << tintora.status
                                   << " (exit 127: it could not be started); stderr: " << err();
    if (asked) {
      // The question comes up over the window, and is the smaller of the two.
      ASSERT_TRUE(x.where(found[0], place));
      geometry other;
      ASSERT_TRUE(x.where(found[1], other));
      const bool firstisbox = place.w < other.w;
      window = firstisbox ? found[1] : found[0];
      box = firstisbox ? found[0] : found[1];
      ASSERT_TRUE(x.where(window, place));
      return;
    }
    window = found[0];
    drawn();
  }

  // Waits until there is something other than black inside the window: the title page is up and
  // the events flow.
  void drawn() {
    ASSERT_TRUE(x.where(window, place));
    shot s;
    std::string error;
    ASSERT_TRUE(xtest::until([&] {
      if (!x.screenshot(s, error)) return false;
      for (int Y = place.y; Y < place.y + place.h && Y < s.h; Y++)
        for (int X = place.x; X < place.x + place.w && X < s.w; X++)
          if (s.at(X, Y)) return true;
      return false;
    }, 30)) << "the window never showed the title page " << error;
  }

  void press(const std::vector<key>& keys) {
    std::vector<std::string> args = {"key", "--delay", "40"};
    for (const key& k : keys) args.push_back(k.xdo);
    ASSERT_EQ(x.xdotool(args), 0);
  }

  // What tintora-replay shows after the script.
  std::vector<std::uint8_t> replay(const std::string& script, const std::string& in = "") {
    writefile(dir + "/replay.txt", script);
    std::string out, errors;
    std::vector<std::string> argv = {REPLAY, "--raw", dir + "/replay.raw", dir + "/replay.txt"};
    if (!in.empty()) argv.insert(argv.begin() + 1, {"--dir", in});
    const int status = xtest::run(argv, {}, 60, &out, &errors);
    EXPECT_EQ(status, 0) << "tintora-replay (127: it could not be started): " << errors;
    const std::string raw = readfile(dir + "/replay.raw");
    return std::vector<std::uint8_t>(raw.begin(), raw.end());
  }

  std::vector<std::uint8_t> replay(const std::vector<key>& keys) {
    std::string script;
    for (const key& k : keys) script += std::string(k.token) + "\n";
    return replay(script);
  }

  // Waits until the window shows raw (keys take a moment to get through); the last difference if not.
  std::string showing(const std::vector<std::uint8_t>& raw) {
    std::string difference = "no screenshot";
    xtest::until([&] {
      shot s;
      if (!x.screenshot(s, difference)) return false;
      if (!x.where(window, place)) return false;
      difference = compare(s, place, raw);
      return difference.empty();
    }, 20);
    return difference;
  }

  // The question the window asks beside it (the desktop's box), once it is up within seconds; empty
  // when none came, or the program ended.
  std::string question(double seconds) {
    std::vector<std::string> found;
    xtest::until([&] {
      found = x.windows("Tintora");
      found.erase(std::remove(found.begin(), found.end(), window), found.end());
      return !found.empty() || !tintora.running();
    }, seconds);
    return found.empty() ? "" : found[0];
  }

  void click(int X, int Y) {
    ASSERT_EQ(x.xdotool({"mousemove", std::to_string(X), std::to_string(Y), "click", "1"}), 0);
  }

  // Clicks the first of the question box's buttons, Quit: they are framed in SDL's button border
  // colour, left to right as given.
  void quitbutton(const std::string& box) {
    geometry b;
    ASSERT_TRUE(x.where(box, b));
    shot s;
    std::string error;
    ASSERT_TRUE(x.screenshot(s, error)) << error;
    std::vector<int> columns;
    int top = b.y + b.h, bottom = b.y;
    for (int X = b.x; X < b.x + b.w; X++)
      for (int Y = b.y; Y < b.y + b.h; Y++)
        if (s.at(X, Y) == 0x8C8781) {
          if (columns.empty() || columns.back() != X) columns.push_back(X);
          top = std::min(top, Y);
          bottom = std::max(bottom, Y);
        }
    ASSERT_FALSE(columns.empty()) << "no button found in the question box";
    std::size_t end = 0;
    while (end + 1 < columns.size() && columns[end + 1] == columns[end] + 1) end++;
    click((columns[0] + columns[end]) / 2, (top + bottom) / 2);
  }

  void ends() {
    ASSERT_TRUE(tintora.wait(20)) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(tintora.status)) << "tintora ended by signal " << WTERMSIG(tintora.status);
    EXPECT_EQ(WEXITSTATUS(tintora.status), 0) << err();
  }

  // A pipe at dir/p.fifo for a printer, and its reader, which never blocks; small, it holds one page
  // (4 KB), so that a reader that stops reading has it full at once. -1 when it could not be made.
  int printerpipe(std::string& fifo, bool small = true) {
    fifo = dir + "/p.fifo";
    if (mkfifo(fifo.c_str(), 0600) != 0) return -1;
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader >= 0 && small) fcntl(reader, F_SETPIPE_SZ, 4096);
    return reader;
  }

  // Ends the program with ESC y, as the user leaves it, and expects it to exit with status 0; with
  // changes not saved the window asks first, and the question's Quit answers.
  void leave() {
    press({{"Escape", "Esc"}, {"y", "y"}});
    const std::string box = question(20);
    if (!box.empty()) quitbutton(box);
    ASSERT_TRUE(tintora.wait(20)) << "ESC y did not end the program";
    ASSERT_TRUE(WIFEXITED(tintora.status)) << "tintora ended by signal " << WTERMSIG(tintora.status);
    EXPECT_EQ(WEXITSTATUS(tintora.status), 0) << err();
  }

  // The keys of a recording, one token per key, without its comment line, its waits, its counts of
  // empty polls and the printers' statuses.
  static std::vector<std::string> tokens(const std::string& recording, std::vector<int>* waits = nullptr) {
    std::vector<std::string> t;
    std::istringstream lines(recording);
    for (std::string l; std::getline(lines, l);) {
      if (l.empty() || l[0] == '#' || l.rfind("printer:", 0) == 0) continue;
      if (l.rfind("wait:", 0) == 0) {
        if (waits) waits->push_back(std::atoi(l.c_str() + 5));
        continue;
      }
      if (l.rfind("polls:", 0) == 0) l = l.substr(l.find(' ') + 1);
      t.push_back(l);
    }
    return t;
  }
};

// Keys on the main block and on the keypad (Num Lock off) reach the program as on the PC; the
// picture is the replay's, pixel for pixel, in the opening window and letterboxed in a wider one.
TEST_F(Window, ShowsWhatTheReplayShowsForTheSameKeys) {
  open();
  const std::vector<key> keys = {
      {"space", "Space"}, {"Right", "Right"}, {"Right", "Right"}, {"Up", "Up"}, {"KP_Home", "Home"},
      {"F10", "F10"}, {"y", "y"}, {"Return", "Enter"}, {"KP_Right", "Right"}, {"Right", "Right"},
      {"Next", "PgDn"}, {"KP_Down", "Down"}, {"KP_Enter", "Enter"}, {"1", "1"}, {"2", "2"},
      {"Return", "Enter"}, {"Left", "Left"}, {"KP_Up", "Up"}};
  press(keys);
  const std::vector<std::uint8_t> want = replay(keys);
  EXPECT_EQ(showing(want), "") << "in the window as it opened, " << place.w << " x " << place.h;
  EXPECT_EQ(place.w * 3, place.h * 4) << "the window did not open at 4:3";

  ASSERT_EQ(x.xdotool({"windowsize", window, "1500", "960"}), 0);
  EXPECT_EQ(showing(want), "") << "in the window made " << place.w << " x " << place.h;
  EXPECT_EQ(place.w, 1500);
  leave();
}

// Waiting for a key, the window sleeps: less than 2 % of one core over 3 s.
TEST_F(Window, IdleWindowUsesNoCpu) {
  open();
  press({{"space", "Space"}});
  ASSERT_EQ(showing(replay("Space")), "");
  sleep(1);
  auto used = [&] {
    std::istringstream stat(readfile("/proc/" + std::to_string(tintora.pid) + "/stat"));
    std::string field;
    long ticks = 0;
    // utime and stime are fields 14 and 15; the name in field 2 holds no blank.
    for (int i = 1; i <= 15 && stat >> field; i++)
      if (i >= 14) ticks += std::atol(field.c_str());
    return ticks;
  };
  const long before = used();
  sleep(3);
  const long after = used();
  const double percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / 3;
  std::cout << "idle window: " << percent << " % of a core over 3 s\n";
  EXPECT_LT(percent, 2.0) << after - before << " clock ticks in 3 s";
  leave();
}

// A renderer named in SDL_RENDER_DRIVER is the one the window draws with, as on a machine with a GPU
// it draws through one: the same picture, sharp and whole, in the window as it opened and resized.
TEST_F(Window, DrawsTheSameThroughARenderer) {
  for (const char* driver : {"opengl", "software"}) {
    SCOPED_TRACE(driver);
    open({}, {std::string("SDL_RENDER_DRIVER=") + driver});
    press({{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"},
           {"Return", "Enter"}});
    const std::vector<std::uint8_t> want = replay("Space Enter Right Enter 4 Enter");
    EXPECT_EQ(showing(want), "");
    ASSERT_EQ(x.xdotool({"windowsize", window, "1500", "960"}), 0);
    EXPECT_EQ(showing(want), "") << "in the window made " << place.w << " x " << place.h;
    leave();
  }
}

// Without a GPU, GL could only run on a software rasteriser: the window draws straight into its
// framebuffer instead, and no GL library is loaded at all.
TEST_F(Window, WithoutAGpuLoadsNoGl) {
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a GPU";
  open();
  press({{"space", "Space"}});
  ASSERT_EQ(showing(replay("Space")), "");
  const std::string maps = readfile("/proc/" + std::to_string(tintora.pid) + "/maps");
  for (const char* gl : {"libGL", "libEGL", "dri/", "gallium", "llvmpipe", "swrast"})
    EXPECT_EQ(maps.find(gl), std::string::npos) << gl << " is loaded";
  leave();
}

// A session recorded in the window replays to the very screen the window showed: the wait at the
// title page, Shift and the keyboard layout in typed text (a keypad digit typed once, not also as
// End), the extended keys as one token each.
TEST_F(Window, RecordedSessionReplaysToTheWindowsScreen) {
  open({"--record", "session.txt"});
  sleep(2);  // at the title page, so that the recording starts with a wait
  const std::vector<key> keys = {
      {"space", "Space"}, {"F4", "F4"}, {"KP_1", "1"}, {"4", "4"}, {"Return", "Enter"}, {"n", "n"},
      {"S", "S"}, {"a", "a"}, {"space", "Space"}, {"s", "s"}, {"exclam", "!"}, {"numbersign", "code:35"},
      {"quotedbl", "code:34"}, {"Escape", "Esc"}, {"Down", "Down"}, {"Return", "Enter"}, {"End", "End"},
      {"Return", "Enter"}, {"5", "5"}, {"Return", "Enter"}};
  press(keys);
  std::vector<std::string> want;
  for (const key& k : keys) want.push_back(k.token);
  std::string recording;
  ASSERT_TRUE(xtest::until([&] { return tokens(recording = readfile(dir + "/session.txt")).size() >= keys.size(); }, 20))
      << "the recording holds only:\n" << recording;
  std::vector<int> waits;
  EXPECT_EQ(tokens(recording, &waits), want) << recording;
  ASSERT_EQ(waits.size(), 1u) << "only the title page waits:\n" << recording;
  EXPECT_GE(waits[0], 300) << "two seconds at the title page";
  EXPECT_EQ(recording.find("wait:"), recording.find('\n') + 1) << "the wait comes before the first key";

  // The file is complete while the window is still open.
  EXPECT_EQ(showing(replay(recording)), "");
  leave();
  EXPECT_EQ(tokens(readfile(dir + "/session.txt")).back(), "y");
}

// A printing session recorded in the window replays exactly: keys typed at the title page, at every
// prompt, while a monochrome and a grey dump run (which the dump reads and drops) and after each dump
// ends (which the crosshair takes) go to the same keyboard call in the replay, so the screen, the
// files and the printer bytes are the window's.
TEST_F(Window, RecordedPrintingSessionReplaysExactly) {
  open({"--record", "session.txt", "--lpt1", "live.prn"});
  auto dumped = [&](int n) {  // n dumps complete: each ends with a form feed
    return xtest::until([&] {
      const std::string b = readfile(dir + "/live.prn");
      return std::count(b.begin(), b.end(), '\x0C') >= n && b.back() == '\x0C';
    }, 60);
  };
  auto burst = [&](const std::vector<std::string>& keys) {  // typed as fast as X takes them
    std::vector<std::string> args = {"key", "--delay", "0"};
    args.insert(args.end(), keys.begin(), keys.end());
    ASSERT_EQ(x.xdotool(args), 0);
  };
  burst({"space", "Right", "Right"});
  press({{"p", ""}, {"1", ""}, {"Return", ""}, {"Return", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""},
         {"Up", ""}, {"Return", ""}, {"1", ""}, {"2", ""}, {"Return", ""}, {"s", ""}, {"5", ""}, {"Return", ""},
         {"F3", ""}, {"3", ""}, {"Return", ""}});
  burst({"F9", "n", "Right", "Right", "Down", "Right"});
  ASSERT_TRUE(dumped(1)) << "the monochrome dump never ended";
  press({{"Right", ""}, {"Right", ""}, {"Right", ""}, {"Right", ""}, {"Right", ""}});
  burst({"F9", "y", "Left", "Up", "Left"});
  ASSERT_TRUE(dumped(2)) << "the grey dump never ended";
  press({{"Up", ""}, {"Up", ""}, {"F5", ""}, {"a", ""}, {"Return", ""}, {"F7", ""}, {"Return", ""}, {"Right", ""},
         {"Return", ""}, {"b", ""}, {"Return", ""}, {"F10", ""}, {"n", ""}, {"Left", ""}});
  std::string recording;
  ASSERT_TRUE(xtest::until([&] { return tokens(recording = readfile(dir + "/session.txt")).back() == "Left" &&
                                        tokens(recording).size() >= 50; }, 30))
      << recording;
  EXPECT_NE(recording.find("polls:"), std::string::npos) << "the dumps' polls are counted:\n" << recording;

  const std::string again = dir + "/again";
  std::filesystem::create_directory(again);
  writefile(dir + "/session.script", recording);
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--dir", again, "--raw", dir + "/replay.raw", "--lpt1", again + "/replay.prn",
                        dir + "/session.script"}, {}, 60, &out, &errors), 0) << errors;
  const std::string raw = readfile(dir + "/replay.raw");
  EXPECT_EQ(showing(std::vector<std::uint8_t>(raw.begin(), raw.end())), "");
  leave();
  EXPECT_EQ(harness::bytediff(readfile(dir + "/live.prn"), readfile(again + "/replay.prn")), "") << "printer bytes";
  for (const char* file : {"tintora.cnf", "a.pcs", "b.cat"})
    EXPECT_EQ(harness::bytediff(readfile(dir + "/" + file), readfile(again + "/" + file)), "") << file;
}

// Ctrl+Z takes back the last step and Ctrl+Y or Ctrl+Shift+Z brings it back, as Undo and Redo do
// in a script; at a prompt they are ignored; the recording holds them and replays to the same screen.
TEST_F(Window, UndoAndRedoTakeStepsBackAndBringThemBack) {
  open({"--record", "session.txt"});
  const std::string line = "Space Enter Right Right Right Enter 4 Enter";
  const std::string fill = " Up Up F3 2 Enter";
  press({{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Right", ""}, {"Return", ""}, {"4", ""},
         {"Return", ""}, {"Up", ""}, {"Up", ""}, {"F3", ""}, {"2", ""}, {"Return", ""}, {"Down", ""}});
  ASSERT_EQ(showing(replay(line + fill + " Down")), "");
  press({{"ctrl+z", ""}});
  EXPECT_EQ(showing(replay(line + " Up Up")), "") << "Ctrl+Z: back to where the fill began";
  press({{"ctrl+y", ""}});
  EXPECT_EQ(showing(replay(line + fill)), "") << "Ctrl+Y";
  press({{"ctrl+z", ""}, {"ctrl+shift+z", ""}});
  EXPECT_EQ(showing(replay(line + fill)), "") << "Ctrl+Shift+Z";
  press({{"ctrl+z", ""}, {"ctrl+z", ""}, {"ctrl+z", ""}});
  EXPECT_EQ(showing(replay("Space")), "") << "back to the start, and no further";
  press({{"ctrl+y", ""}, {"Return", ""}, {"Left", ""}, {"Return", ""}, {"ctrl+z", ""}, {"5", ""}, {"Return", ""}});
  EXPECT_EQ(showing(replay(line + " Enter Left Enter 5 Enter")), "") << "at the colour prompt Ctrl+Z does nothing";
  const std::string recording = readfile(dir + "/session.txt");
  EXPECT_NE(recording.find("Undo"), std::string::npos) << recording;
  EXPECT_NE(recording.find("Redo"), std::string::npos) << recording;
  EXPECT_EQ(showing(replay(recording)), "") << "the recording replays to the window's screen:\n" << recording;
  leave();
}

// A window killed in the middle of a session is asked about at the next start: Yes brings the screen
// back pixel for pixel and goes on from there; No keeps the session as a script that replays to it.
// A clean end leaves no journal.
TEST_F(Window, KilledWindowIsBroughtBackOrKeptAsAScript) {
  const std::string keys = "Space Enter Right Right Right Enter 4 Enter Up Up F3 2 Enter Right F4 \"9\" Enter n H i Esc";
  const std::vector<key> typed = {{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Right", ""},
                                  {"Return", ""}, {"4", ""}, {"Return", ""}, {"Up", ""}, {"Up", ""}, {"F3", ""},
                                  {"2", ""}, {"Return", ""}, {"Right", ""}, {"F4", ""}, {"9", ""}, {"Return", ""},
                                  {"n", ""}, {"H", ""}, {"i", ""}, {"Escape", ""}};
  const std::vector<std::uint8_t> want = replay(keys);
  for (const char* answer : {"Return", "Escape"}) {
    open();
    press(typed);
    ASSERT_EQ(showing(want), "");
    tintora.kill();
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty(); }, 20)) << "the killed window stayed";
    open({}, {}, "Tintora", true);
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
    press({{answer, ""}});
    // After No the window's title says where the old session went.
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").size() < 2 || !tintora.running(); }, 20))
        << "the question stayed; stderr: " << err();
    if (std::string(answer) == "Return") {
      EXPECT_EQ(showing(want), "") << "Yes brings the screen back";
      press({{"Down", ""}});
      EXPECT_EQ(showing(replay(keys + " Down")), "") << "and the session goes on";
      leave();
    } else {
      std::string kept;
      ASSERT_TRUE(xtest::until([&] {
        for (const auto& e : std::filesystem::directory_iterator(state() + "/tintora"))
          if (e.path().filename().string().rfind("recovered-", 0) == 0) kept = e.path().string();
        return !kept.empty();
      }, 20)) << "no recovered script beside the journals";
      EXPECT_NE(err().find(kept), std::string::npos) << "it says where: " << err();
      press({{"space", ""}});
      EXPECT_EQ(showing(replay("Space")), "") << "a new session, the old one not brought back";
      std::string out, errors;
      ASSERT_EQ(xtest::run({REPLAY, "--dir", dir, "--raw", dir + "/kept.raw", kept}, {}, 60, &out, &errors), 0) << errors;
      const std::string raw = readfile(dir + "/kept.raw");
      EXPECT_EQ(harness::diff(want, std::vector<std::uint8_t>(raw.begin(), raw.end())), "") << "the script replays it";
      leave();
    }
    std::size_t journals = 0;
    for (const auto& e : std::filesystem::directory_iterator(state() + "/tintora"))
      journals += e.path().extension() == ".journal";
    EXPECT_EQ(journals, 0u) << "the clean end took its journal with it";
  }
}

// Killed at any point of a save or a dump, and brought back: nothing is saved or printed again. After
// a save the recovery leaves alone a file changed since, and the title names the picture saved;
// killed between a save's write and its rename, the save is made when the session comes back, once,
// the old file kept as a backup; killed in a dump to a pipe, the bytes read before and after make one whole dump;
// killed after a dump, the printer file holds it once.
TEST_F(Window, KilledAtAnyPointOfASaveOrADumpNothingIsDoneTwice) {
  const std::vector<key> line = {{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Right", ""},
                                 {"Return", ""}, {"4", ""}, {"Return", ""}};
  const std::string drawn = "Space Enter Right Right Right Enter 4 Enter";
  const std::vector<key> save = {{"F5", ""}, {"c", ""}, {"a", ""}, {"t", ""}, {"Return", ""}};
  const std::vector<key> dump = {{"F9", ""}, {"n", ""}};
  const auto bringback = [&](const std::vector<std::string>& options) {
    if (tintora.running()) tintora.kill();
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty(); }, 20)) << "the killed window stayed";
    open(options, {}, "Tintora", true);
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
    press({{"Return", ""}});
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").size() < 2 || !tintora.running(); }, 20)) << err();
  };
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  const std::string runner = dir + "/runner";
  std::filesystem::create_directory(runner);
  writefile(runner + "/tintora.cnf", "1 epson.pdf ");
  const std::vector<std::uint8_t> lined = replay(drawn, runner);
  writefile(dir + "/dump.txt", drawn + " F9 n");
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--dir", runner, "--lpt1", runner + "/dump.prn", dir + "/dump.txt"}, {}, 60, &out, &errors), 0)
      << errors;
  const std::string printout = readfile(runner + "/dump.prn");
  ASSERT_GT(printout.size(), 20000u);

  {
    SCOPED_TRACE("after a save");
    open();
    press(line);
    press(save);
    ASSERT_TRUE(xtest::until([&] { return x.title(window).rfind("cat.pcs (", 0) == 0; }, 20)) << x.title(window);
    press({{"Up", ""}, {"Up", ""}, {"F3", ""}, {"2", ""}, {"Return", ""}});
    ASSERT_EQ(showing(replay(drawn + " F5 \"cat\" Enter Up Up F3 2 Enter")), "");
    tintora.kill();
    writefile(dir + "/cat.pcs", "a newer cat.pcs");
    bringback({});
    ASSERT_EQ(showing(replay(drawn + " F5 \"cat\" Enter Up Up F3 2 Enter")), "");
    EXPECT_EQ(readfile(dir + "/cat.pcs"), "a newer cat.pcs") << "the save was made again";
    EXPECT_FALSE(harness::exists(dir + "/cat.pcs.bak"));
    EXPECT_TRUE(xtest::until([&] { return x.title(window).rfind("*cat.pcs (", 0) == 0; }, 20)) << x.title(window);
    leave();
    std::filesystem::remove(dir + "/cat.pcs");
  }
  {
    SCOPED_TRACE("between a save's write and its rename");
    writefile(dir + "/cat.pcs", "the old cat.pcs");
    open({}, {"LD_PRELOAD=" DIES, "TINTORA_TEST_DIE_AT_RENAME=cat.pcs"});
    press(line);
    press(save);
    ASSERT_TRUE(xtest::until([&] { return !tintora.running(); }, 20)) << "the window was not killed at the rename";
    bringback({});
    // None of the save was in the journal: brought back, the session makes it, once.
    replay(drawn + " F5 \"cat\" Enter", runner);
    ASSERT_EQ(showing(replay(drawn + " F5 \"cat\" Enter")), "");
    EXPECT_EQ(harness::bytediff(readfile(runner + "/cat.pcs"), readfile(dir + "/cat.pcs")), "");
    EXPECT_EQ(readfile(dir + "/cat.pcs.bak"), "the old cat.pcs");
    EXPECT_TRUE(xtest::until([&] { return x.title(window).rfind("cat.pcs (", 0) == 0; }, 20)) << x.title(window);
    leave();
  }
  {
    SCOPED_TRACE("in a dump to a pipe");
    std::string fifo;
    const int reader = printerpipe(fifo);
    ASSERT_GE(reader, 0);
    std::string got;
    const auto drain = [&] {
      char b[65536];
      for (ssize_t n; (n = read(reader, b, sizeof b)) > 0;) got.append(b, static_cast<std::size_t>(n));
    };
    open({"--lpt1", fifo});
    press(line);
    press(dump);
    ASSERT_TRUE(xtest::until([&] { drain(); return got.size() >= 8000; }, 30));
    tintora.kill();
    drain();
    ASSERT_LT(got.size(), printout.size());
    bringback({"--lpt1", fifo});
    ASSERT_TRUE(xtest::until([&] { drain(); return got.size() >= printout.size(); }, 30)) << got.size();
    ASSERT_EQ(showing(lined), "");
    drain();
    EXPECT_EQ(got.size(), printout.size());
    EXPECT_TRUE(got == printout) << "the bytes before and after the kill are not one dump";
    leave();
    close(reader);
  }
  {
    SCOPED_TRACE("after a dump");
    open({"--lpt1", "live.prn"});
    press(line);
    press(dump);
    ASSERT_TRUE(xtest::until([&] { return readfile(dir + "/live.prn").size() >= printout.size(); }, 30));
    ASSERT_EQ(showing(lined), "");
    bringback({"--lpt1", "live.prn"});
    ASSERT_EQ(showing(lined), "");
    EXPECT_EQ(harness::bytediff(printout, readfile(dir + "/live.prn")), "") << "printed again";
    leave();
  }
}

// The journals in the state folder, by name.
std::vector<std::string> journals(const std::string& folder, const std::string& prefix = "session-") {
  std::vector<std::string> found;
  if (std::filesystem::is_directory(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// A journal damaged after its first step is brought back up to the damage, and says so.
TEST_F(Window, DamagedJournalIsBroughtBackUpToTheDamage) {
  open();
  press({{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Return", ""}, {"4", ""}, {"Return", ""},
         {"Up", ""}, {"F3", ""}, {"2", ""}, {"Return", ""}});
  const std::string line = "Space Enter Right Right Enter 4 Enter";
  ASSERT_EQ(showing(replay(line + " Up F3 2 Enter")), "");
  tintora.kill();
  ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty(); }, 20));
  const std::vector<std::string> found = journals(state() + "/tintora");
  ASSERT_EQ(found.size(), 1u);
  std::string text = readfile(found[0]);
  const std::size_t first = text.find("#= mark\n"), second = text.find("#= mark\n", first + 1);
  ASSERT_NE(second, std::string::npos) << text;
  text.insert(second + 8, "#= nonsense\n");
  writefile(found[0], text);
  open({}, {}, "Tintora", true);
  ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
  press({{"Return", ""}});
  EXPECT_EQ(showing(replay(line)), "") << "the line, not the fill after the damage";
  EXPECT_NE(err().find("damaged"), std::string::npos) << err();
  const std::string said = err().substr(9, err().size() - 10);  // without "tintora: " and the line end
  const std::string title = x.title(window);
  EXPECT_EQ(title.substr(title.size() - std::min(title.size(), said.size())), said) << "the title says so too";
  leave();
}

// A long session's journal, with the checkpoints it holds, is brought back to its screen; the window
// goes on in that journal rather than writing it out again, and killed again, comes back with what
// it did since. A journal too large to bring back is said and kept, not silently passed over.
TEST_F(Window, LongSessionIsBroughtBackAndGoesOnInItsJournal) {
  std::string keys = "Space";
  for (int i = 0; i < 500; i++) keys += " Right F3 \"" + std::to_string(1 + i % 15) + "\" Enter";
  writefile(dir + "/long.script", keys + "\n");
  std::filesystem::create_directories(state() + "/tintora");
  const std::string old = state() + "/tintora/session-20270101-000000-1.journal";
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--dir", dir, "--journal", old, dir + "/long.script"}, {}, 120, &out, &errors), 0) << errors;
  const std::string journal = readfile(old);
  ASSERT_NE(journal.find("\n#= checkpoint "), std::string::npos) << "the journal holds checkpoints";
  // Killed while writing a line: the journal goes on from the last whole one.
  writefile(old, journal + "#= checkpoint 99");
  const auto bringback = [&] {
    open({}, {}, "Tintora", true);
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
    press({{"Return", ""}});
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").size() < 2 || !tintora.running(); }, 20)) << err();
  };
  bringback();
  ASSERT_EQ(showing(replay(keys)), "");
  std::vector<std::string> found = journals(state() + "/tintora");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NE(found[0], old) << "the journal goes on under the new session's name";
  EXPECT_EQ(readfile(found[0]).substr(0, journal.size()), journal) << "and goes on from the old one's end";
  EXPECT_EQ(readfile(found[0]).find("#= checkpoint 99"), std::string::npos) << "without the line cut off";
  press({{"Down", ""}, {"F3", ""}, {"2", ""}, {"Return", ""}});
  const std::vector<std::uint8_t> more = replay(keys + " Down F3 2 Enter");
  ASSERT_EQ(showing(more), "");
  tintora.kill();
  ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty(); }, 20));
  bringback();
  EXPECT_EQ(showing(more), "") << "brought back a second time, with what was done since";
  EXPECT_EQ(err().find("damaged"), std::string::npos) << err();
  leave();
  EXPECT_TRUE(journals(state() + "/tintora").empty());

  // Past 2 GiB (a sparse file, all of it past the end that says so): said, and kept as a script.
  std::filesystem::create_directories(state() + "/tintora");
  writefile(old, "Space\n#= mark\nEnter Right Enter 4 Enter\n#= mark\nUp\n");
  std::filesystem::resize_file(old, (std::uintmax_t(1) << 31) + 10);
  open();
  EXPECT_NE(err().find("cannot be brought back: it is longer than"), std::string::npos) << err();
  found = journals(state() + "/tintora", "recovered-");
  ASSERT_EQ(found.size(), 1u) << "kept as a script";
  EXPECT_EQ(std::filesystem::file_size(found[0]), (std::uintmax_t(1) << 31) + 10);
  std::filesystem::remove(found[0]);
  press({{"space", ""}});
  leave();
}

// Two windows at once keep a journal each; the next start asks about the newest one, the start
// after that about the older one, and neither is overwritten.
TEST_F(Window, TwoWindowsKeepTheirOwnJournals) {
  open();
  const std::string first = window;
  xtest::child other;
  {
    std::vector<std::string> env = x.env();
    env.push_back("XDG_STATE_HOME=" + state());
    ASSERT_TRUE(other.start({TINTORA}, env, dir, "", dir + "/stderr2"));
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").size() == 2; }, 30));
  }
  std::string second;
  for (const std::string& w : x.windows("Tintora"))
    if (w != first) second = w;
  window = second;  // on top of the first
  drawn();
  auto typein = [&](const std::string& w, const std::vector<key>& keys) {
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", w}), 0);
    press(keys);
  };
  typein(first, {{"space", ""}, {"Return", ""}, {"Right", ""}, {"Return", ""}, {"4", ""}, {"Return", ""}});
  ASSERT_TRUE(xtest::until([&] { return journals(state() + "/tintora").size() == 2; }, 20));
  usleep(200000);
  typein(second, {{"space", ""}, {"F3", ""}, {"5", ""}, {"Return", ""}});
  const std::vector<std::uint8_t> older = replay("Space Enter Right Enter 4 Enter"), newer = replay("Space F3 5 Enter");
  window = second;
  ASSERT_EQ(showing(newer), "");
  window = first;
  ASSERT_EQ(x.xdotool({"windowraise", first}), 0);  // the two lie one over the other
  ASSERT_EQ(showing(older), "");
  tintora.kill();
  other.kill();
  ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty(); }, 20));

  open({}, {}, "Tintora", true);
  ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
  press({{"Return", ""}});
  EXPECT_EQ(showing(newer), "") << "the newest journal is brought back";
  leave();
  open({}, {}, "Tintora", true);
  ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
  press({{"Escape", ""}});
  ASSERT_TRUE(xtest::until([&] { return journals(state() + "/tintora", "recovered-").size() == 1; }, 20));
  std::string out, errors;
  const std::string kept = journals(state() + "/tintora", "recovered-")[0];
  ASSERT_EQ(xtest::run({REPLAY, "--dir", dir, "--raw", dir + "/kept.raw", kept}, {}, 60, &out, &errors), 0) << errors;
  const std::string raw = readfile(dir + "/kept.raw");
  EXPECT_EQ(harness::diff(older, std::vector<std::uint8_t>(raw.begin(), raw.end())), "") << "the older one is kept";
  press({{"space", ""}});
  leave();
  EXPECT_EQ(journals(state() + "/tintora").size(), 0u);
}

// A journal folder that cannot be made, and a recording that cannot be written, are said once on
// standard error and in the title; the session goes on.
TEST_F(Window, FilesThatCannotBeWrittenAreSaidAndTheSessionGoesOn) {
  writefile(dir + "/notafolder", "");
  const std::string journal = "cannot make the journal folder " + dir + "/notafolder/tintora: Not a directory; "
                              "the session goes on without a journal";
  const std::string record = "cannot write /dev/full: No space left on device; the session goes on without it";
  struct Case {
    std::vector<std::string> options;
    std::string state, says;
  };
  for (const Case& c : {Case{{}, dir + "/notafolder", journal}, Case{{"--record", "/dev/full"}, state(), record}}) {
    statehome = c.state;
    open(c.options, {}, "Tintora - " + c.says);
    EXPECT_EQ(err(), "tintora: " + c.says + "\n");
    press({{"space", ""}, {"Right", ""}});
    EXPECT_EQ(showing(replay("Space Right")), "");
    leave();
  }
}

// F12 and Ctrl+F5 write the screen to tintora-001.png, tintora-002.png; F11 and Alt+Enter switch full
// screen (which needs a window manager to show). The program never sees any of them.
TEST_F(Window, OwnKeysSaveScreenshotsAndNeverReachTheProgram) {
  open({"--record", "session.txt"});
  press({{"space", "Space"}});
  const std::vector<std::uint8_t> first = replay("Space");
  ASSERT_EQ(showing(first), "");
  press({{"F12", ""}});
  ASSERT_TRUE(xtest::until([&] { return access((dir + "/tintora-001.png").c_str(), F_OK) == 0; }, 20));
  press({{"Right", "Right"}});
  const std::vector<std::uint8_t> second = replay("Space Right");
  ASSERT_EQ(showing(second), "");
  press({{"ctrl+F5", ""}});
  ASSERT_TRUE(xtest::until([&] { return access((dir + "/tintora-002.png").c_str(), F_OK) == 0; }, 20));
  press({{"F11", ""}, {"alt+Return", ""}, {"alt+KP_Enter", ""}, {"F11", ""}, {"Right", "Right"}});
  EXPECT_EQ(showing(replay("Space Right Right")), "") << "F5, Enter or another key reached the program";
  EXPECT_EQ(tokens(readfile(dir + "/session.txt")), (std::vector<std::string>{"Space", "Right", "Right"}));

  for (const auto& [name, want] : {std::pair{"tintora-001.png", first}, std::pair{"tintora-002.png", second}}) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(png::readrgba(dir + "/" + name, rgba, w, h, error)) << name << ": " << error;
    ASSERT_EQ(w, 640) << name;
    ASSERT_EQ(h, 350) << name;
    for (std::size_t i = 0; i < want.size(); i++) {
      const std::uint32_t got = static_cast<std::uint32_t>(rgba[4 * i]) << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
      ASSERT_EQ(colour(got), colour(pc::palette[want[i]]))
          << name << " at (" << i % 640 << ", " << i / 640 << ")";
    }
  }
  EXPECT_EQ(access((dir + "/tintora-003.png").c_str(), F_OK), -1);
  leave();
}

// Shift+F12 writes the screen as the monitor showed it, 1280 x 960, to tintora-001-4x3.png,
// tintora-002-4x3.png, pixel for pixel the runner's --png-display of the same keys; the program and
// the recording never see the key.
TEST_F(Window, ShiftF12SavesTheScreenAsTheMonitorShowedIt) {
  open({"--record", "session.txt"});
  press({{"space", "Space"}});
  ASSERT_EQ(showing(replay("Space")), "");
  press({{"shift+F12", ""}});
  ASSERT_TRUE(xtest::until([&] { return access((dir + "/tintora-001-4x3.png").c_str(), F_OK) == 0; }, 20));
  press({{"Right", "Right"}});
  ASSERT_EQ(showing(replay("Space Right")), "");
  press({{"shift+F12", ""}});
  ASSERT_TRUE(xtest::until([&] { return access((dir + "/tintora-002-4x3.png").c_str(), F_OK) == 0; }, 20));
  press({{"Right", "Right"}});
  EXPECT_EQ(showing(replay("Space Right Right")), "") << "Shift+F12 reached the program";
  EXPECT_EQ(tokens(readfile(dir + "/session.txt")), (std::vector<std::string>{"Space", "Right", "Right"}));
  leave();

  for (const auto& [name, keys] : {std::pair{"tintora-001-4x3.png", "Space"}, std::pair{"tintora-002-4x3.png", "Space Right"}}) {
    SCOPED_TRACE(name);
    writefile(dir + "/shown.txt", keys);
    std::string out, errors;
    ASSERT_EQ(xtest::run({REPLAY, "--png-display", dir + "/shown.png", dir + "/shown.txt"}, {}, 60, &out, &errors), 0)
        << errors;
    std::vector<std::uint8_t> got, want;
    int w = 0, h = 0, ww = 0, wh = 0;
    std::string error;
    ASSERT_TRUE(png::readrgba(dir + "/" + name, got, w, h, error)) << error;
    ASSERT_TRUE(png::readrgba(dir + "/shown.png", want, ww, wh, error)) << error;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 960);
    EXPECT_EQ(ww, w);
    EXPECT_EQ(wh, h);
    ASSERT_EQ(got.size(), want.size());
    const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
    EXPECT_EQ(at, static_cast<long>(got.size())) << "first differs at (" << at / 4 % 1280 << ", " << at / 4 / 1280 << ")";
  }
  EXPECT_EQ(access((dir + "/tintora-001.png").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir + "/tintora-003-4x3.png").c_str(), F_OK), -1);
}

// The 80 x 25 text cells of the picture on the X screen, read back through the program's glyphs: a
// cell of blue paper and one other colour is the character whose glyph it shows, else '?'. Cards
// the window draws over the picture are read this way.
std::vector<std::string> cells(const shot& s, const geometry& window) {
  const geometry p = picture(window);
  std::vector<std::string> lines(pc::TEXTROWS, std::string(pc::TEXTCOLS, '?'));
  for (int r = 0; r < pc::TEXTROWS; r++)
    for (int c = 0; c < pc::TEXTCOLS; c++) {
      std::array<std::uint8_t, 14> bits{};
      std::uint32_t ink = 0x0000AA;
      bool card = true;
      for (int y = 0; y < 14; y++)
        for (int x = 0; x < 8; x++) {
          const int X = p.x + static_cast<int>((c * 8 + x + 0.5) * p.w / pc::SCREENW);
          const int Y = p.y + static_cast<int>((r * 14 + y + 0.5) * p.h / pc::SCREENH);
          const std::uint32_t got = s.at(X, Y);
          if (got == 0x0000AA) continue;
          if (ink != 0x0000AA && got != ink) card = false;
          ink = got;
          bits[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
        }
      if (!card) continue;
      char& cell = lines[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      if (bits == std::array<std::uint8_t, 14>{}) cell = ' ';
      else
        for (int g = 255; g >= 0; g--)  // the lowest code of a glyph wins: printable ASCII over look-alikes
          if (pc::glyphs[static_cast<std::size_t>(g)] == bits) cell = g >= 32 && g < 127 ? static_cast<char>(g) : '#';
    }
  return lines;
}

// The words on a card, its lines joined by single blanks, without the frame.
std::string cardwords(const std::vector<std::string>& lines) {
  std::string words;
  for (const std::string& l : lines) {
    std::istringstream in(l);
    for (std::string w; in >> w;)
      if (w.find_first_not_of("#?") != std::string::npos) words += (words.empty() ? "" : " ") + w;
  }
  return words;
}

// A picture file of one horizontal line of colour 4 from (100, 100) to (199, 100).
std::string redline() {
  std::string bytes;
  for (int x = 100; x < 200; x++) bytes += {static_cast<char>(x), 0, 100, 0, 4};
  return bytes + std::string("\xE8\x03\xE8\x03\x00", 5);
}

class Closing : public Window {
 protected:
  // Asks the window to close and returns the question's window, or empty when none came within 5 s.
  std::string ask() {
    EXPECT_TRUE(x.closewindow(window));
    return question(5);
  }

  // The card's text once it is up, read from the window.
  std::string card(const std::string& heading) {
    std::string words;
    xtest::until([&] {
      shot s;
      std::string error;
      if (!x.screenshot(s, error) || !x.where(window, place)) return false;
      words = cardwords(cells(s, place));
      return words.find(heading) != std::string::npos;
    }, 20);
    return words;
  }

  // Where text lies on the window's card, in X screen pixels: its middle.
  bool find(const std::string& text, int& X, int& Y) {
    shot s;
    std::string error;
    if (!x.screenshot(s, error) || !x.where(window, place)) return false;
    const std::vector<std::string> lines = cells(s, place);
    const geometry p = picture(place);
    for (std::size_t r = 0; r < lines.size(); r++) {
      const std::size_t c = lines[r].find(text);
      if (c == std::string::npos) continue;
      X = p.x + static_cast<int>((static_cast<double>(c) + text.size() / 2.0) * 8 * p.w / pc::SCREENW);
      Y = p.y + static_cast<int>((static_cast<double>(r) + 0.5) * 14 * p.h / pc::SCREENH);
      return true;
    }
    return false;
  }
};

// Nothing to lose, nothing asked: at the title page, on the empty drawing screen with the crosshair
// moved, after a save and after a load, with only a line's first point or a circle's centre marked
// (also at the top, its upper arm since covered by a message), and with the cut box up, the close
// button ends the program at once.
TEST_F(Closing, EndsAtOnceWhenNothingWouldBeLost) {
  writefile(dir + "/pic.pcs", redline());
  const std::vector<std::vector<key>> cases = {
      {},
      {{"space", "Space"}, {"Right", "Right"}, {"Up", "Up"}},
      {{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"},
       {"Return", "Enter"}, {"F5", "F5"}, {"r", "r"}, {"e", "e"}, {"d", "d"}, {"Return", "Enter"}, {"Down", "Down"}},
      {{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"},
       {"Return", "Enter"}, {"F6", "F6"}, {"p", "p"}, {"i", "i"}, {"c", "c"}, {"Return", "Enter"}, {"Left", "Left"}},
      {{"space", "Space"}, {"Return", "Enter"}},
      {{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Up", "Up"}},
      {{"space", "Space"}, {"F2", "F2"}, {"Left", "Left"}, {"Return", "Enter"}, {"Down", "Down"}},
      {{"space", "Space"}, {"s", "s"}, {"7", "7"}, {"3", "3"}, {"Return", "Enter"}, {"Up", "Up"}, {"Up", "Up"},
       {"Up", "Up"}, {"Return", "Enter"}, {"s", "s"}, {"Escape", "Esc"}},
      {{"space", "Space"}, {"F7", "F7"}},
  };
  for (std::size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE("case " + std::to_string(i));
    open();
    if (!cases[i].empty()) {
      press(cases[i]);
      std::string script;
      for (const key& k : cases[i]) script += std::string(k.token) + "\n";
      if (i != 3) ASSERT_EQ(showing(replay(script)), "");
      else sleep(2);  // the replay has no pic.pcs to load
    }
    EXPECT_EQ(ask(), "") << "a question came up with nothing to lose";
    ends();
  }
  EXPECT_TRUE(harness::exists(dir + "/red.pcs"));
}

// With changes, the desktop's question box asks; Enter and Esc keep the program and its picture,
// and only its Quit button ends the program.
TEST_F(Closing, AsksWithChangesAndEnterOrEscKeepsTheProgram) {
  open();
  std::string keys = "Space Enter Right Right Enter 4 Enter";
  press({{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Return", ""}, {"4", ""}, {"Return", ""}});
  ASSERT_EQ(showing(replay(keys)), "");
  for (const char* answer : {"Escape", "Return"}) {
    SCOPED_TRACE(answer);
    const std::string box = ask();
    ASSERT_NE(box, "") << "no question appeared beside the window";
    // With no window manager to do it, the question gets the keyboard as a click on it would give it.
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
    press({{answer, ""}});
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty() || !tintora.running(); }, 20));
    ASSERT_TRUE(tintora.running()) << answer << " ended the program";
    press({{"Right", ""}});
    keys += " Right";
    EXPECT_EQ(showing(replay(keys)), "") << "after " << answer << ", keys reach the program again";
  }
  const std::string box = ask();
  ASSERT_NE(box, "");
  quitbutton(box);
  ends();
}

// Undo and redo bring back the picture the window holds the screen against, as the session had it at
// the step reached: draw, save a, draw more, load pic; each Ctrl+Z and Ctrl+Y leaves the title and
// the close question as they were live there.
TEST_F(Closing, UndoAndRedoBringBackTheSavedOrLoadedPicture) {
  writefile(dir + "/pic.pcs", redline());
  const auto titled = [&](const std::string& name) {
    const bool ok = xtest::until([&] { return x.title(window).compare(0, name.size() + 2, name + " (") == 0; }, 10);
    return ok ? std::string() : "the title is " + x.title(window);
  };
  // Each step: the key, the title's picture then, and whether closing there asks (1), ends at once
  // (0, the session's last step) or is not tried (-1).
  using step = std::tuple<std::string, std::string, int>;
  // A save is no step: undo of the step after it comes back to the saved picture; redo of the step
  // before it goes to where that step ended, before the save.
  const std::vector<std::vector<step>> sessions = {
      {{"ctrl+z", "*a.pcs", 1}, {"ctrl+z", "a.pcs", 0}},
      {{"ctrl+z", "*a.pcs", -1}, {"ctrl+z", "a.pcs", -1}, {"ctrl+z", "new picture", -1},
       {"ctrl+y", "*new picture", -1}, {"ctrl+y", "*a.pcs", 1}, {"ctrl+y", "pic.pcs", 0}},
  };
  for (const std::vector<step>& steps : sessions) {
    open();
    press({{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Return", ""}, {"4", ""}, {"Return", ""},
           {"F5", ""}, {"a", ""}, {"Return", ""}, {"Return", ""}, {"Down", ""}, {"Return", ""}, {"4", ""},
           {"Return", ""}, {"F6", ""}, {"p", ""}, {"i", ""}, {"c", ""}, {"Return", ""}});
    ASSERT_EQ(titled("pic.pcs"), "");
    for (const auto& [keys, name, asks] : steps) {
      SCOPED_TRACE(keys + " to " + name);
      press({{keys.c_str(), ""}});
      ASSERT_EQ(titled(name), "");
      if (asks < 0) continue;
      const std::string box = ask();
      EXPECT_EQ(box != "", asks == 1) << "asked, or did not ask, against the picture as saved or loaded";
      if (box == "") {
        ends();
        break;
      }
      ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
      press({{"Escape", ""}});
      ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty() || !tintora.running(); }, 20));
      ASSERT_TRUE(tintora.running());
    }
    if (tintora.running()) leave();
  }
}

// When the desktop cannot show a box, the window asks on a card of its own in the program's glyphs,
// saying what is lost; Enter, Esc and its Keep button keep the program, y or its Quit button end it.
TEST_F(Closing, AsksOnTheWindowsOwnCardWhenTheDesktopCannot) {
  writefile(dir + "/pic.pcs", redline());
  const std::vector<std::string> native = {"TINTORA_TEST_NO_NATIVE_BOX=1"};
  struct way {
    std::vector<key> keys;
    const char* lost;
    bool click;  // quit with the card's Quit button, else with y
  };
  const std::vector<way> ways = {
      {{{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"}, {"Return", "Enter"}},
       "The picture has not been saved.", true},
      {{{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"}, {"Return", "Enter"},
        {"F5", "F5"}, {"r", "r"}, {"e", "e"}, {"d", "d"}, {"Return", "Enter"}, {"Return", "Enter"}, {"Up", "Up"},
        {"Return", "Enter"}, {"2", "2"}, {"Return", "Enter"}},
       "The picture has changed since it was saved as red.pcs.", false},
      {{{"space", "Space"}, {"F6", "F6"}, {"p", "p"}, {"i", "i"}, {"c", "c"}, {"Return", "Enter"}, {"Return", "Enter"},
        {"Up", "Up"}, {"Return", "Enter"}, {"2", "2"}, {"Return", "Enter"}},
       "The picture has changed since pic.pcs was loaded.", false},
      // A first point marked beside a line hides no change, nor one far from a change since a save.
      {{{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"}, {"Return", "Enter"},
        {"Left", "Left"}, {"Return", "Enter"}},
       "The picture has not been saved.", false},
      {{{"space", "Space"}, {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"4", "4"}, {"Return", "Enter"},
        {"F5", "F5"}, {"r", "r"}, {"e", "e"}, {"d", "d"}, {"Return", "Enter"}, {"Down", "Down"}, {"Down", "Down"},
        {"Return", "Enter"}, {"Right", "Right"}, {"Return", "Enter"}, {"2", "2"}, {"Return", "Enter"}, {"Up", "Up"},
        {"Up", "Up"}, {"Up", "Up"}, {"Up", "Up"}, {"Up", "Up"}, {"Return", "Enter"}},
       "The picture has changed since it was saved as red.pcs.", false},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(w.lost);
    open({}, native);
    press(w.keys);
    sleep(2);
    ASSERT_EQ(ask(), "") << "the desktop's box came up";
    const std::string words = card("Quit Tintora?");
    EXPECT_NE(words.find(w.lost), std::string::npos) << words;
    for (const char* answer : {"Return", "Escape", "click"}) {
      if (std::string(answer) == "click") {
        int X = 0, Y = 0;
        ASSERT_TRUE(find("[ Keep drawing ]", X, Y));
        click(X, Y);
      } else {
        press({{answer, ""}});
      }
      ASSERT_TRUE(xtest::until([&] { return card("").find("Quit Tintora?") == std::string::npos; }, 10))
          << answer << " left the card up";
      ASSERT_TRUE(tintora.running()) << answer << " ended the program";
      ASSERT_TRUE(x.closewindow(window));
      ASSERT_NE(card("Quit Tintora?").find("Quit Tintora?"), std::string::npos) << "no card after " << answer;
    }
    if (w.click) {
      int X = 0, Y = 0;
      ASSERT_TRUE(find("[ Quit without saving ]", X, Y));
      click(X, Y);
    } else {
      press({{"y", ""}});
    }
    ends();
  }
}

// The keys of a key script, one a blank apart, without its counts of empty polls.
std::vector<std::string> split(const std::string& keys) {
  std::vector<std::string> t;
  std::istringstream in(keys);
  for (std::string k; in >> k;)
    if (k.rfind("polls:", 0) != 0) t.push_back(k);
  return t;
}

// Esc y with changes not saved asks as the close button does, on the desktop's box or on the
// window's card; Enter and Esc keep drawing, back at the wait before the Esc as if it had never
// come: the screen is the runner's on the keys without Esc y (after a dump, and after an undo and a
// redo), the dump went to the printer once, and neither the recording nor the journal holds Esc y,
// both replaying to that screen and those printer bytes. A kill after that brings the screen back.
TEST_F(Closing, EscYWithChangesAsksAndKeepDrawingTakesItBack) {
  int runs = 0;
  // The runner on a script in a folder of its own, its printer file there too.
  const auto runner = [&](const std::string& script) {
    const std::string in = dir + "/run" + std::to_string(runs++);
    std::filesystem::create_directory(in);
    return std::pair{replay(script, in), in + "/lpt1.prn"};
  };
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "the desktop's box" : "the window's card");
    std::filesystem::remove_all(state());
    std::filesystem::remove(dir + "/live.prn");
    open({"--record", "session.txt", "--lpt1", "live.prn"},
         native ? std::vector<std::string>{} : std::vector<std::string>{"TINTORA_TEST_NO_NATIVE_BOX=1"});
    std::string keys = "Space Enter Right Right Enter 4 Enter Up p 1 Enter Enter Enter F9 n";
    press({{"space", ""}, {"Return", ""}, {"Right", ""}, {"Right", ""}, {"Return", ""}, {"4", ""}, {"Return", ""},
           {"Up", ""}, {"p", ""}, {"1", ""}, {"Return", ""}, {"Return", ""}, {"Return", ""}, {"F9", ""}, {"n", ""}});
    ASSERT_TRUE(xtest::until([&] { const std::string b = readfile(dir + "/live.prn"); return !b.empty() && b.back() == '\x0C'; }, 60))
        << "the dump never ended";
    ASSERT_EQ(showing(runner(keys).first), "");
    for (const char* answer : {"Escape", "Return"}) {
      SCOPED_TRACE(answer);
      if (std::string(answer) == "Return") {  // a line taken back and brought back
        press({{"Return", ""}, {"Right", ""}, {"Return", ""}, {"2", ""}, {"Return", ""}, {"ctrl+z", ""}, {"ctrl+y", ""}});
        keys += " Enter Right Enter 2 Enter Undo Redo";
        ASSERT_EQ(showing(runner(keys).first), "");
      }
      press({{"Escape", ""}, {"y", ""}});
      if (native) {
        const std::string box = question(20);
        ASSERT_NE(box, "") << "no question came up";
        ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
        press({{answer, ""}});
        ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty() || !tintora.running(); }, 20));
      } else {
        const std::string words = card("Quit Tintora?");
        EXPECT_NE(words.find("The picture has not been saved."), std::string::npos) << words;
        press({{answer, ""}});
        ASSERT_TRUE(xtest::until([&] { return card("").find("Quit Tintora?") == std::string::npos; }, 10))
            << answer << " left the card up";
      }
      ASSERT_TRUE(tintora.running()) << answer << " ended the program";
      EXPECT_EQ(showing(runner(keys).first), "") << "back at the wait before the Esc";
      press({{"Down", ""}});
      // The first key after the dump comes after its 80 bands' checks of the keyboard, as the Esc did.
      keys += std::string(answer) == "Escape" ? " polls:80 Down" : " Down";
      EXPECT_EQ(showing(runner(keys).first), "") << "and the keys reach the program as before";
    }
    std::string recording;
    ASSERT_TRUE(xtest::until([&] { return tokens(recording = readfile(dir + "/session.txt")).size() >= split(keys).size(); }, 20))
        << recording;
    EXPECT_EQ(tokens(recording), split(keys)) << recording;
    const std::string live = readfile(dir + "/live.prn");
    EXPECT_EQ(std::count(live.begin(), live.end(), '\x0C'), 1) << "the dump went to the printer once";
    const auto [replayed, printed] = runner(recording);
    EXPECT_EQ(showing(replayed), "") << "the recording replays to the window's screen:\n" << recording;
    EXPECT_EQ(harness::bytediff(live, readfile(printed)), "") << "and to its printer bytes";
    const std::vector<std::string> kept = journals(state() + "/tintora");
    ASSERT_EQ(kept.size(), 1u);
    const std::string journal = readfile(kept[0]);
    EXPECT_EQ(tokens(journal), split(keys)) << journal;
    EXPECT_EQ(showing(runner(journal).first), "") << "so does the journal:\n" << journal;

    tintora.kill();
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").empty(); }, 20)) << "the killed window stayed";
    open({}, {}, "Tintora", true);
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", box}), 0);
    press({{"Return", ""}});
    ASSERT_TRUE(xtest::until([&] { return x.windows("Tintora").size() < 2 || !tintora.running(); }, 20))
        << "the question stayed; stderr: " << err();
    EXPECT_EQ(showing(runner(keys).first), "") << "the session brought back";
    EXPECT_EQ(readfile(dir + "/live.prn"), live) << "and nothing printed again";
    leave();
  }
}

// Esc y ends the program as before when the question's Quit (the box's button, the card's y or its
// button) answers it, or at once, asking nothing, when nothing would be lost: after a save, after a
// load, with the crosshair only moved. The journal goes; the recording ends with the Esc y.
TEST_F(Closing, EscYQuitOrNothingUnsavedEndsAndTheJournalGoes) {
  writefile(dir + "/pic.pcs", redline());
  enum answer { none, box, cardy, cardclick };
  struct way {
    std::vector<key> keys;
    const char* title;  // the title's picture once the keys are in
    answer quit;
  };
  const std::vector<key> line = {{"space", ""}, {"Return", ""}, {"Right", ""}, {"Return", ""}, {"4", ""}, {"Return", ""}};
  std::vector<key> saved = line, loaded = line;
  saved.insert(saved.end(), {{"F5", ""}, {"r", ""}, {"e", ""}, {"d", ""}, {"Return", ""}, {"Down", ""}});
  loaded.insert(loaded.end(), {{"F6", ""}, {"p", ""}, {"i", ""}, {"c", ""}, {"Return", ""}, {"Left", ""}});
  const std::vector<way> ways = {
      {line, "*new picture", box},
      {line, "*new picture", cardy},
      {line, "*new picture", cardclick},
      {saved, "red.pcs", none},
      {loaded, "pic.pcs", none},
      {{{"space", ""}, {"Right", ""}, {"Up", ""}}, "new picture", none},
  };
  for (std::size_t i = 0; i < ways.size(); i++) {
    const way& w = ways[i];
    SCOPED_TRACE("way " + std::to_string(i));
    std::filesystem::remove_all(state());
    const bool oncard = w.quit == cardy || w.quit == cardclick;
    open({"--record", "session.txt"}, oncard ? std::vector<std::string>{"TINTORA_TEST_NO_NATIVE_BOX=1"} : std::vector<std::string>{});
    press(w.keys);
    const std::string name = w.title;
    ASSERT_TRUE(xtest::until([&] { return x.title(window).compare(0, name.size() + 2, name + " (") == 0; }, 20))
        << "the title is " << x.title(window);
    ASSERT_EQ(journals(state() + "/tintora").size(), 1u);
    press({{"Escape", ""}, {"y", ""}});
    if (w.quit == none) {
      EXPECT_EQ(question(5), "") << "a question came up with nothing to lose";
    } else if (w.quit == box) {
      const std::string asked = question(20);
      ASSERT_NE(asked, "") << "no question came up";
      quitbutton(asked);
    } else {
      EXPECT_NE(card("Quit Tintora?").find("The picture has not been saved."), std::string::npos);
      int X = 0, Y = 0;
      if (w.quit == cardclick) {
        ASSERT_TRUE(find("[ Quit without saving ]", X, Y));
        click(X, Y);
      } else {
        press({{"y", ""}});
      }
    }
    ends();
    EXPECT_EQ(journals(state() + "/tintora").size(), 0u) << "the journal stayed";
    const std::vector<std::string> recorded = tokens(readfile(dir + "/session.txt"));
    ASSERT_GE(recorded.size(), 2u);
    EXPECT_EQ(recorded[recorded.size() - 2] + " " + recorded.back(), "Esc y");
  }
}

// How wide each run of equal EGA pixels of row y comes out on the X screen, in screen pixels: a
// screen pixel of a run's colour counts whole, a blend of two neighbouring runs' colours counts to
// each by its share. Empty with the reason when a screen pixel is neither, such as an edge blended
// over two screen pixels.
std::string widths(const shot& s, const geometry& window, const std::vector<std::uint8_t>& raw, int y,
                   std::vector<std::pair<int, double>>& runs) {
  const geometry p = picture(window);
  runs.clear();
  std::vector<std::uint32_t> colours;
  for (int x = 0; x < pc::SCREENW; x++) {
    const std::uint32_t c = pc::palette[raw[static_cast<std::size_t>(y) * pc::SCREENW + x]];
    if (colours.empty() || colours.back() != c) {
      colours.push_back(c);
      runs.push_back({0, 0.0});
    }
    runs.back().first++;
  }
  const int Y = p.y + static_cast<int>((y + 0.5) * p.h / pc::SCREENH);
  std::size_t r = 0;
  for (int X = p.x; X < p.x + p.w; X++) {
    const std::uint32_t got = s.at(X, Y);
    if (got == colours[r]) {
      runs[r].second += 1;
      continue;
    }
    if (r + 1 >= colours.size()) return "at X " + std::to_string(X) + " past the last run, " + colour(got);
    const std::uint32_t a = colours[r], b = colours[r + 1];
    r++;
    if (got == b) {
      runs[r].second += 1;
      continue;
    }
    // got = a * w + b * (1 - w) in every channel, to within the rounding of a byte.
    double w = -1;
    bool blend = true;
    for (int shift : {16, 8, 0}) {
      const int ca = static_cast<int>(a >> shift & 0xFF), cb = static_cast<int>(b >> shift & 0xFF),
                cg = static_cast<int>(got >> shift & 0xFF);
      if (ca == cb) {
        blend = blend && std::abs(cg - ca) <= 1;
        continue;
      }
      const double wc = static_cast<double>(cg - cb) / (ca - cb);
      if (w >= 0 && std::abs(wc - w) > 0.03) blend = false;
      if (w < 0) w = wc;
    }
    if (!blend || w < -0.01 || w > 1.01)
      return "at X " + std::to_string(X) + " " + colour(got) + " is no blend of " + colour(a) + " and " + colour(b);
    runs[r - 1].second += w;
    runs[r].second += 1 - w;
  }
  return "";
}

// Sharp pixels at any size: every EGA pixel of the message and legend lines (thin glyph strokes)
// comes out equally wide, its runs within a tenth of a screen pixel of their share, an edge blending
// over one screen pixel at most. The window opens at 1280 x 960 on a 1920 x 1080 display: the
// largest 4:3 size of a whole multiple of 640 that fits in 90 % of it.
TEST_F(Window, EveryPixelComesOutEquallyWide) {
  open();
  EXPECT_EQ(place.w, 1280);
  EXPECT_EQ(place.h, 960);
  press({{"space", "Space"}});
  const std::vector<std::uint8_t> raw = replay("Space");
  ASSERT_EQ(showing(raw), "");
  ASSERT_EQ(x.xdotool({"windowmove", window, "0", "0"}), 0);
  for (const auto& [w, h] : {std::pair{1280, 960}, std::pair{960, 720}, std::pair{1440, 1080}, std::pair{1100, 900}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    ASSERT_EQ(x.xdotool({"windowsize", window, std::to_string(w), std::to_string(h)}), 0);
    ASSERT_TRUE(xtest::until([&] { return x.where(window, place) && place.w == w && place.h == h; }, 10));
    sleep(1);
    shot s;
    std::string error;
    ASSERT_TRUE(x.screenshot(s, error)) << error;
    const double share = picture(place).w / 640.0;
    double worst = 0;
    std::string where;
    for (int y : {3, 5, 8, 10, 339, 342, 345}) {
      std::vector<std::pair<int, double>> runs;
      const std::string why = widths(s, place, raw, y, runs);
      ASSERT_EQ(why, "") << "EGA row " << y;
      for (std::size_t i = 0; i + 1 < runs.size(); i++) {  // the last run ends at the picture's edge
        const double off = std::abs(runs[i].second - runs[i].first * share);
        if (off > worst) {
          worst = off;
          where = "row " + std::to_string(y) + " run " + std::to_string(i) + " of " + std::to_string(runs[i].first) +
                  " pixels: " + std::to_string(runs[i].second) + " screen pixels";
        }
      }
    }
    EXPECT_LT(worst, 0.1) << where;
  }
  leave();
}

// F11 fills the screen and F11 again gives the window back, the picture drawn whole for the window's
// real size each time, with its message line: on an X server with no window manager, where the
// window fills the screen itself, and under a small window manager (openbox), which is asked to.
TEST_F(Window, FullScreenWithAndWithoutAWindowManager) {
  for (const bool wm : {false, true}) {
    SCOPED_TRACE(wm ? "under openbox" : "with no window manager");
    if (wm) {
      if (xtest::which("openbox").empty()) GTEST_SKIP() << "openbox is not installed";
      std::string error;
      ASSERT_TRUE(x.startwm(error)) << error;
    }
    open();
    const geometry opened = place;
    press({{"space", "Space"}, {"Right", "Right"}});
    const std::vector<std::uint8_t> want = replay("Space Right");
    ASSERT_EQ(showing(want), "");
    for (int i = 1; i <= 3; i++) {
      press({{"F11", ""}});
      const geometry full = {0, 0, 1920, 1080};
      const geometry& expected = i % 2 ? full : opened;
      EXPECT_TRUE(xtest::until([&] {
        return x.where(window, place) && place.x == expected.x && place.y == expected.y && place.w == expected.w &&
               place.h == expected.h;
      }, 10)) << "after F11 " << i << " times the window is " << place.w << " x " << place.h << " at " << place.x
              << ", " << place.y;
      EXPECT_EQ(showing(want), "") << "after F11 " << i << " times, in " << place.w << " x " << place.h;
    }
    leave();
  }
}

// tintora PICTURE.pcs works in the picture's folder and loads it after the title page, as F6 would;
// the title names the picture, marks changes and tells the crosshair's place in screen pixels.
TEST_F(Window, OpensThePictureNamedAndTitlesTheWindowWithIt) {
  std::filesystem::create_directory(dir + "/sub");
  writefile(dir + "/sub/castle.pcs", redline());
  open({"sub/castle.pcs"});
  EXPECT_EQ(x.title(window), "Tintora");
  int w = 0, h = 0;
  const std::vector<std::uint32_t> icon = x.icon(window, w, h);
  std::vector<std::uint8_t> rgba;
  int iw = 0, ih = 0;
  std::string error;
  ASSERT_TRUE(png::readrgba(std::string(BUILDDIR) + "/hicolor/64x64/apps/tintora.png", rgba, iw, ih, error)) << error;
  ASSERT_EQ(w, 64) << "the window set no icon of 64 pixels";
  for (std::size_t i = 0; i < icon.size(); i++)
    ASSERT_EQ(colour(icon[i]), colour(static_cast<std::uint32_t>(rgba[4 * i]) << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2]))
        << "the window's icon differs from the installed one at " << i % 64 << ", " << i / 64;
  press({{"space", ""}});
  ASSERT_EQ(showing(replay("Space F6 \"castle\" Enter", dir + "/sub")), "");
  EXPECT_EQ(x.title(window), "castle.pcs (x 320 y 175) - Tintora");
  press({{"Right", ""}});
  EXPECT_TRUE(xtest::until([&] { return x.title(window) == "castle.pcs (x 330 y 175) - Tintora"; }, 10)) << x.title(window);
  press({{"Return", ""}, {"Down", ""}, {"Return", ""}, {"4", ""}, {"Return", ""}});
  EXPECT_TRUE(xtest::until([&] { return x.title(window) == "*castle.pcs (x 330 y 182) - Tintora"; }, 10)) << x.title(window);
  press({{"F5", ""}, {"n", ""}, {"e", ""}, {"w", ""}, {"Return", ""}});
  EXPECT_TRUE(xtest::until([&] { return x.title(window) == "new.pcs (x 330 y 182) - Tintora"; }, 10)) << x.title(window);
  EXPECT_TRUE(harness::exists(dir + "/sub/new.pcs")) << "the save went elsewhere";
  leave();
}

// Started in the home folder, as from the desktop's menu, the window works in a folder of its own
// among the pictures, made on first use.
TEST_F(Window, FromTheHomeFolderWorksInAPicturesFolder) {
  const std::string home = dir + "/home";
  std::filesystem::create_directory(home);
  std::vector<std::string> env = x.env();
  env.insert(env.end(), {"HOME=" + home, "XDG_PICTURES_DIR=" + home + "/Bilder", "XDG_CONFIG_HOME=" + home + "/.config"});
  ASSERT_TRUE(tintora.start({TINTORA}, env, home, dir + "/stdout", dir + "/stderr"));
  std::vector<std::string> found;
  ASSERT_TRUE(xtest::until([&] { return !(found = x.windows("Tintora")).empty(); }, 30)) << err();
  window = found[0];
  sleep(1);
  press({{"space", ""}, {"F5", ""}, {"a", ""}, {"Return", ""}});
  EXPECT_TRUE(xtest::until([&] { return harness::exists(home + "/Bilder/Tintora/a.pcs"); }, 20));
  EXPECT_FALSE(harness::exists(home + "/a.pcs"));
  leave();
}

// Shift+F1 and the menu key show a card of every key, the window's own among them; any key closes
// it, and the program sees none of them.
TEST_F(Closing, HelpCardShowsTheKeysAndTheProgramSeesNone) {
  open({"--record", "session.txt"});
  press({{"space", "Space"}});
  const std::vector<std::uint8_t> want = replay("Space");
  ASSERT_EQ(showing(want), "");
  for (const char* k : {"shift+F1", "Menu"}) {
    SCOPED_TRACE(k);
    press({{k, ""}});
    const std::string words = card("Tintora keys");
    for (const char* line : {"F5 F6 save; load a picture NAME.pcs the same", "F11, Alt+Enter full screen, and back",
                             "F12, Ctrl+F5 screenshot", "Shift+F12 the same as the monitor showed it", "Shift+F1, Menu a card of all the keys over the picture", "Any key closes this card."})
      EXPECT_NE(words.find(line), std::string::npos) << line << " is not on the card:\n" << words;
    press({{"Right", ""}});
    EXPECT_EQ(showing(want), "") << "the card stayed, or the key that closed it reached the program";
  }
  press({{"Right", "Right"}});
  EXPECT_EQ(showing(replay("Space Right")), "");
  EXPECT_EQ(tokens(readfile(dir + "/session.txt")), (std::vector<std::string>{"Space", "Right"}));
  leave();
}

// Installed, the window has a valid desktop entry that opens pictures, a file type for pictures and
// blocks, and PNG icons at every size of the icon theme, each drawn on the pixel grid: only the
// icon's own colours, no blended edge.
TEST(Installed, DesktopEntryFileTypesAndCrispIcons) {
  const std::string prefix = harness::freshdir() + "/usr";
  std::string out, err;
  ASSERT_EQ(xtest::run({"cmake", "--install", BUILDDIR, "--prefix", prefix}, {"DESTDIR="}, 120, &out, &err), 0) << err;
  const std::string entry = prefix + "/share/applications/tintora.desktop";
  if (!xtest::which("desktop-file-validate").empty()) {
    EXPECT_EQ(xtest::run({"desktop-file-validate", entry}, {}, 20, &out, &err), 0) << out << err;
  }
  const std::string text = readfile(entry);
  EXPECT_NE(text.find("\nExec=tintora %f\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=image/x-tintora-picture;\n"), std::string::npos) << text;
  if (!xtest::which("update-mime-database").empty()) {
    const std::string globs = readfile(prefix + "/share/mime/globs2");
    EXPECT_NE(globs.find("image/x-tintora-picture:*.pcs"), std::string::npos) << globs;
    EXPECT_NE(globs.find("image/x-tintora-block:*.cat"), std::string::npos) << globs;
  }
  std::vector<std::uint32_t> own(pc::palette.begin(), pc::palette.end());
  own.insert(own.end(), {0x404040, 0xFFFFFF, 0x000000});
  for (int n : {16, 24, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE(n);
    const std::string size = std::to_string(n);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(png::readrgba(prefix + "/share/icons/hicolor/" + size + "x" + size + "/apps/tintora.png", rgba, w, h, error))
        << error;
    EXPECT_EQ(w, n);
    EXPECT_EQ(h, n);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      const std::uint32_t c = static_cast<std::uint32_t>(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2];
      ASSERT_NE(std::find(own.begin(), own.end(), c), own.end()) << colour(c) << " at " << i / 4 % n << ", " << i / 4 / n;
    }
  }
  EXPECT_TRUE(harness::exists(prefix + "/share/icons/hicolor/scalable/apps/tintora.svg"));
  EXPECT_TRUE(harness::exists(prefix + "/share/man/man1/tintora.1"));
}

// A printer on a pipe that is never read: the dump waits its ten seconds, and the window shows
// "Printer problem" then, without a key to wake it, as the runner shows it for a printer busy from
// the start; ESC y still ends the program.
TEST_F(Window, PrinterThatTakesNothingIsReportedAtOnce) {
  std::string fifo;
  const int reader = printerpipe(fifo);
  ASSERT_GE(reader, 0);
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  open({"--lpt1", fifo});
  press({{"space", "Space"}, {"F9", "F9"}, {"y", "y"}});
  writefile(dir + "/busy.txt", "Space F9 y");
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--printer-busy", "--raw", dir + "/busy.raw", dir + "/busy.txt"}, {}, 60, &out, &errors), 0)
      << errors;
  const std::string raw = readfile(dir + "/busy.raw");
  EXPECT_EQ(showing(std::vector<std::uint8_t>(raw.begin(), raw.end())), "");
  leave();
  close(reader);
}

// A dump to a pipe that is read as fast as it fills: the whole dump is in the reader's hands while
// the window waits for the next key, not only once the program ends.
TEST_F(Window, DumpIsAllInThePipeWhileTheWindowWaitsForAKey) {
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  writefile(dir + "/dump.txt", "Space F9 n");
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--dir", dir, "--lpt1", dir + "/expected.prn", dir + "/dump.txt"}, {}, 60, &out, &errors), 0)
      << errors;
  const std::string expected = readfile(dir + "/expected.prn");
  ASSERT_FALSE(expected.empty());
  std::string fifo;
  const int reader = printerpipe(fifo, false);
  ASSERT_GE(reader, 0);
  open({"--lpt1", fifo});
  press({{"space", "Space"}, {"F9", "F9"}, {"n", "n"}});
  std::string got;
  xtest::until([&] {
    char b[65536];
    for (ssize_t n; (n = read(reader, b, sizeof b)) > 0;) got.append(b, static_cast<std::size_t>(n));
    return got.size() >= expected.size();
  }, 30);
  EXPECT_TRUE(tintora.running());
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the pipe's bytes differ from the dump's";
  leave();
  close(reader);
}

// The note the window shows, read from the X screen: its text and the cells its frame covers.
struct shownnote {
  std::string text;
  int left = 0, top = 0, right = 0, bottom = 0;  // in cells, the frame included
};

// The one line of text inside the window's note, framed at the foot of the picture and ending a
// cell short of its right edge; empty text when there is none.
shownnote readnote(const shot& s, const geometry& window) {
  const std::vector<std::string> lines = cells(s, window);
  shownnote n;
  const std::string& row = lines[pc::TEXTROWS - 3];
  const std::size_t right = pc::TEXTCOLS - 2;
  if (row[right] != '#' || row[right - 1] != ' ') return n;
  const std::size_t left = row.rfind('#', right - 1);
  if (left == std::string::npos || row[left + 1] != ' ') return n;
  n.text = row.substr(left + 2, right - left - 3);
  n.left = static_cast<int>(left);
  n.right = static_cast<int>(right);
  n.top = pc::TEXTROWS - 4;
  n.bottom = pc::TEXTROWS - 2;
  return n;
}

// raw with the note's cells as the X screen shows them, so that compare() holds the rest of the
// screen against the replay.
std::vector<std::uint8_t> undernote(std::vector<std::uint8_t> raw, const shot& s, const geometry& window,
                                    const shownnote& n) {
  const geometry p = picture(window);
  for (int y = n.top * 14; y < (n.bottom + 1) * 14; y++)
    for (int x = n.left * 8; x < (n.right + 1) * 8; x++) {
      const std::uint32_t got = s.at(p.x + static_cast<int>((x + 0.5) * p.w / pc::SCREENW),
                                     p.y + static_cast<int>((y + 0.5) * p.h / pc::SCREENH));
      const auto c = std::find(pc::palette.begin(), pc::palette.end(), got);
      raw[static_cast<std::size_t>(y) * pc::SCREENW + x] =
          static_cast<std::uint8_t>(c == pc::palette.end() ? 255 : c - pc::palette.begin());
    }
  return raw;
}

class Notes : public Closing {
 protected:
  // Waits for the note to say text over the replay's screen raw, which must show everywhere
  // else; the screen is kept as shot, as a PNG too when TINTORA_TEST_SHOTS names a folder.
  void says(const std::string& text, const std::vector<std::uint8_t>& raw, const std::string& keep) {
    shot s;
    shownnote n;
    std::string error;
    ASSERT_TRUE(xtest::until([&] {
      if (!x.screenshot(s, error) || !x.where(window, place)) return false;
      n = readnote(s, place);
      return n.text == text;
    }, 20)) << "no note \"" << text << "\"; the last said \"" << n.text << "\"; the foot of the screen:\n"
            << cells(s, place)[pc::TEXTROWS - 4] << "\n" << cells(s, place)[pc::TEXTROWS - 3];
    EXPECT_LT(n.right, pc::TEXTCOLS);
    EXPECT_EQ(compare(s, place, undernote(raw, s, place, n)), "") << "the note changed the screen around it";
    const char* folder = std::getenv("TINTORA_TEST_SHOTS");
    if (folder && *folder) {
      std::vector<std::uint8_t> rgb;
      for (int Y = place.y; Y < place.y + place.h; Y++)
        for (int X = place.x; X < place.x + place.w; X++)
          for (int shift : {16, 8, 0}) rgb.push_back(static_cast<std::uint8_t>(s.at(X, Y) >> shift));
      EXPECT_TRUE(png::writergb(std::string(folder) + "/" + keep + ".png", rgb.data(), place.w, place.h, error)) << error;
    }
  }

  // The note goes in its time, leaving the replay's screen.
  void goes(const std::vector<std::uint8_t>& raw) {
    EXPECT_EQ(showing(raw), "") << "the note stayed, or the screen under it was changed";
  }
};

// A screenshot and a dump are said in a note at the foot of the picture, what was written and
// where, over a screen the note leaves as the runner shows it; the note goes a few seconds later
// and the title still names the picture.
TEST_F(Notes, SayWhatWasWrittenAndWhere) {
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  writefile(dir + "/dump.txt", "Space F9 n");
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--dir", dir, "--lpt1", dir + "/expected.prn", "--raw", dir + "/dump.raw", dir + "/dump.txt"},
                       {}, 60, &out, &errors), 0)
      << errors;
  const std::string dumpraw = readfile(dir + "/dump.raw");
  const long dumped = static_cast<long>(readfile(dir + "/expected.prn").size());
  ASSERT_GT(dumped, 1000);
  std::string size = std::to_string(dumped);
  for (std::size_t at = size.size(); at > 3; at -= 3) size.insert(at - 3, ",");
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<key> keys;
    std::string program;  // the keys the program reads, for the replay
    std::string says;
    std::string written;  // the file the note names, in dir, empty for none there
  };
  const std::vector<key> dump = {{"space", "Space"}, {"F9", "F9"}, {"n", "n"}};
  const std::vector<Case> cases = {
      {"screenshot", {}, {{"space", ""}, {"Right", ""}, {"F12", ""}}, "Space Right", "Saved tintora-001.png", "tintora-001.png"},
      {"shown", {}, {{"space", ""}, {"shift+F12", ""}}, "Space", "Saved tintora-001-4x3.png", "tintora-001-4x3.png"},
      {"dump", {}, dump, "", "Printed to lpt1.prn (" + size + " bytes)", "lpt1.prn"},
      {"device", {"--lpt1", "/dev/null"}, dump, "", "Printed to /dev/null (" + size + " bytes)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.options);
    press(c.keys);
    const std::vector<std::uint8_t> want =
        c.program.empty() ? std::vector<std::uint8_t>(dumpraw.begin(), dumpraw.end()) : replay(c.program);
    says(c.says, want, std::string("note-") + c.name);
    if (!c.written.empty()) {
      EXPECT_TRUE(harness::exists(dir + "/" + c.written));
    }
    if (c.written == "lpt1.prn") {
      EXPECT_TRUE(readfile(dir + "/lpt1.prn") == readfile(dir + "/expected.prn")) << "the dump differs from the runner's";
    }
    goes(want);
    EXPECT_EQ(x.title(window).rfind("new picture (", 0), 0u) << x.title(window);
    leave();
    for (const char* f : {"tintora-001.png", "tintora-001-4x3.png", "lpt1.prn"}) std::remove((dir + "/" + f).c_str());
  }
}

// Until the key card has been opened once, each start names the key that opens it in a note; once
// it has been, no start does.
TEST_F(Notes, NameTheKeyCardUntilItHasBeenOpened) {
  std::remove(seen().c_str());
  const std::vector<std::uint8_t> want = replay("Space");
  for (int start = 0; start < 2; start++) {
    open();
    press({{"space", "Space"}});
    says("Shift+F1: all keys", want, "note-keys");
    goes(want);
    if (start == 1) {
      press({{"shift+F1", ""}});
      EXPECT_NE(card("Tintora keys"), "");
      press({{"Escape", ""}});
      goes(want);
    }
    leave();
  }
  EXPECT_TRUE(harness::exists(seen()));
  open();
  press({{"space", "Space"}});
  std::string said;
  EXPECT_TRUE(xtest::until([&] {
    shot s;
    std::string error;
    if (!x.screenshot(s, error) || !x.where(window, place)) return false;
    if (said.empty()) said = readnote(s, place).text;
    return compare(s, place, want).empty();
  }, 20));
  EXPECT_EQ(said, "") << "the note came again";
  leave();
}

// Without a display the window says at once where to turn instead.
TEST(WindowWithoutDisplay, ExitsAtOnceNamingTheReplay) {
  std::string out, err;
  const int status =
      xtest::run({TINTORA}, {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="}, 20, &out, &err);
  EXPECT_EQ(status, 1) << err;
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("tintora-replay"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line:\n" << err;
  EXPECT_EQ(err.back(), '\n');
}

TEST(WindowOptions, HelpUnknownOptionsAndArguments) {
  std::string out, err;
  EXPECT_EQ(xtest::run({TINTORA, "--help"}, {"DISPLAY="}, 20, &out, &err), 0);
  for (const char* option : {"--lpt1 FILE", "--lpt2 FILE", "--lpt3 FILE", "--record FILE", "--help", "--version"})
    EXPECT_NE(out.find(option), std::string::npos) << option << " is missing from:\n" << out;
  for (const char* key : {"F11, Alt+Enter", "F12, Ctrl+F5", "Shift+F12", "Shift+F1, Menu"})
    EXPECT_NE(out.find(key), std::string::npos) << key << " is missing from:\n" << out;
  EXPECT_EQ(xtest::run({TINTORA, "--colour"}, {"DISPLAY="}, 20, &out, &err), 2);
  EXPECT_EQ(err, "tintora: unknown option --colour (try 'tintora --help')\n");
  EXPECT_EQ(xtest::run({TINTORA, "one.pcs", "two.pcs"}, {"DISPLAY="}, 20, &out, &err), 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // Pictures the program could not open are refused at once, saying why.
  const std::string dir = harness::freshdir();
  writefile(dir + "/longername.pcs", "");
  writefile(dir + "/castle.png", "");
  const std::vector<std::pair<std::string, std::string>> refused = {
      {dir + "/longername.pcs", ": Tintora opens only pictures whose name is one to eight letters and digits, then .pcs"},
      {dir + "/castle.png", ": not a picture; Tintora opens pictures named NAME.pcs"},
      {dir + "/gone.pcs", "cannot open " + dir + "/gone.pcs: No such file or directory"}};
  for (const auto& [picture, why] : refused) {
    EXPECT_EQ(xtest::run({TINTORA, picture}, {"DISPLAY="}, 20, &out, &err), 1) << picture;
    EXPECT_NE(err.find(why), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  writefile(dir + "/castle.pcs", "");
  EXPECT_EQ(xtest::run({TINTORA, "--dir", "/", dir + "/castle.pcs"}, {"DISPLAY="}, 20, &out, &err), 1);
  EXPECT_EQ(err, "tintora: " + dir + "/castle.pcs is not in /, the folder Tintora is to work in\n");
  EXPECT_EQ(xtest::run({TINTORA, "--lpt1", "a.prn", "--lpt1=b.prn"}, {"DISPLAY="}, 20, &out, &err), 2);
  EXPECT_EQ(err, "tintora: --lpt1 given twice (try 'tintora --help')\n");
  EXPECT_EQ(xtest::run({TINTORA, "--record", "/nonexistent/dir/session.txt"}, {"DISPLAY="}, 20, &out, &err), 1);
  EXPECT_EQ(err.rfind("tintora: cannot create /nonexistent/dir/session.txt", 0), 0u) << err;
}

}  // namespace

// A pipe read for a while and then no more: the window says "Printer problem" ten seconds (within
// one) after the reader took its last bytes, however long the window takes to show the screen. The
// note of where the bytes went may lie over the foot of the picture meanwhile.
TEST_F(Window, PrinterGivesUpTenSecondsAfterTheReaderLastTookAByte) {
  std::string fifo;
  const int reader = printerpipe(fifo);
  ASSERT_GE(reader, 0);
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  writefile(dir + "/busy.txt", "Space F9 y");
  std::string out, errors;
  ASSERT_EQ(xtest::run({REPLAY, "--printer-busy", "--raw", dir + "/busy.raw", dir + "/busy.txt"}, {}, 60, &out, &errors), 0)
      << errors;
  const std::string raw = readfile(dir + "/busy.raw");
  const std::vector<std::uint8_t> problem(raw.begin(), raw.end());
  open({"--lpt1", fifo});
  press({{"space", "Space"}, {"F9", "F9"}, {"y", "y"}});
  // Three pipefuls, taken as they come; then the reader stops.
  std::size_t got = 0;
  auto last = std::chrono::steady_clock::now();
  ASSERT_TRUE(xtest::until([&] {
    char b[4096];
    for (ssize_t n; got < 3 * sizeof b && (n = read(reader, b, sizeof b)) > 0;) {
      got += static_cast<std::size_t>(n);
      last = std::chrono::steady_clock::now();
    }
    return got >= 3 * sizeof b;
  }, 30)) << got << " bytes came";
  // Shown by the time the first screenshot that shows it began.
  std::string difference;
  auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(xtest::until([&] {
    shown = std::chrono::steady_clock::now();
    shot s;
    if (!x.screenshot(s, difference) || !x.where(window, place)) return false;
    const shownnote n = readnote(s, place);
    difference = compare(s, place, n.text.empty() ? problem : undernote(problem, s, place, n));
    return difference.empty();
  }, 20)) << difference;
  const double waited = std::chrono::duration<double>(shown - last).count();
  EXPECT_GE(waited, 9.0);
  EXPECT_LE(waited, 11.0);
  leave();
  close(reader);
}
