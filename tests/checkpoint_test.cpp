// Checkpoints in the journal on disk, through the session core as the window runs it: a session
// brought back from its journal runs again only from the last checkpoint the journal holds, to the
// very screen the session had; a checkpoint damaged, one that does not match its session and one
// whose hash does not match its bytes are said and left out, and the session still comes back whole;
// whether to ask about a journal is read from its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "journal/journal.h"
#include "pc/keyboard.h"
#include "pc/listen.h"
#include "pc/machine.h"
#include "tests/front.h"
#include "tests/harness.h"

namespace {

using screen = std::array<std::uint8_t, pc::SCREENW * pc::SCREENH>;

// The keys of a session, 0 before a scan code; handed over one at a time as the program asks.
std::vector<int> given;
std::size_t next = 0;
bool undoatend = false;  // the last step is taken back once the keys are used up
void give() {
  if (next >= given.size() && undoatend) {
    undoatend = false;
    journal::undo();  // runs the program again, which waits here once more
  }
  if (next >= given.size()) return;
  if (given[next] == 0) pc::pushkey(static_cast<std::uint8_t>(given[next++]));
  pc::pushkey(static_cast<std::uint8_t>(given[next++]));
}
void title() {
  if (next == 0) give();
}

// Keys the program read, live or running again.
std::size_t keysread = 0;
void heard(std::uint8_t) { keysread++; }

std::vector<std::string> said;
void trouble(const std::string& text) { said.push_back(text); }

// Fills of the whole screen in colours 1 to 15 in turn, with a crosshair move between them: work
// enough for the journal to hold a few checkpoints.
std::vector<int> fills(int n) {
  std::vector<int> k = {' '};
  for (int i = 0; i < n; i++) {
    k.insert(k.end(), {0, pc::SCAN_RIGHT, 0, pc::SCAN_F3});
    for (char c : std::to_string(1 + i % 15)) k.push_back(c);
    k.push_back('\r');
  }
  return k;
}

// One file the session core writes journals to, for the whole of this process.
std::string sinkname;
int sink = -1;

void machine() {
  pc::disk = pc::drive::memory;
  pc::memoryfiles.clear();
  pc::lptpath = {"/dev/null", "/dev/null", "/dev/null"};
  static bool set = false;
  if (!set) {
    static pc::listener ears;
    ears.key = heard;
    pc::listen(ears);
    journal::trouble = trouble;
    sinkname = harness::freshdir() + "/journal";
    sink = ::open(sinkname.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    journal::writeto(sink, sinkname);
    set = true;
  }
  harness::source = give;
  harness::polled = title;
  next = 0;
  keysread = 0;
  said.clear();
}

void runtoend() { harness::tillnokeys([] { journal::run(); }); }

// The session of these keys, live with its journal: the journal's text and the screen at the end.
std::string live(const std::vector<int>& keys, screen& end, bool undo = false) {
  machine();
  undoatend = undo;
  if (ftruncate(sink, 0) != 0 || lseek(sink, 0, SEEK_SET) != 0) ADD_FAILURE() << "the journal file";
  std::string problem;
  journal::load("", problem);
  given = keys;
  runtoend();
  pc::screenshot(end);
  std::ifstream f(sinkname, std::ios::binary);
  std::stringstream text;
  text << f.rdbuf();
  return text.str();
}

// The session of a journal brought back: the screen it comes to, and what was damaged.
screen broughtback(const std::string& text, std::string& problem) {
  machine();
  given.clear();
  next = 1;  // the front end has no keys of its own: the session is the journal's
  EXPECT_TRUE(journal::load(text, problem));
  runtoend();
  screen s;
  pc::screenshot(s);
  return s;
}

// The lines of a text, and back.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
std::string joined(const std::vector<std::string>& l) {
  std::string t;
  for (const std::string& s : l) t += s + "\n";
  return t;
}
std::vector<std::size_t> checkpointlines(const std::vector<std::string>& l) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < l.size(); i++)
    if (l[i].rfind("#= checkpoint ", 0) == 0) at.push_back(i);
  return at;
}

bool saidsomething(const std::string& part) {
  for (const std::string& s : said)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(Checkpoint, SessionComesBackFromTheLastCheckpointOnDisk) {
  screen want;
  const std::vector<int> keys = fills(400);
  const std::string text = live(keys, want);
  const std::vector<std::string> l = lines(text);
  ASSERT_GE(checkpointlines(l).size(), 2u) << "the journal holds checkpoints";
  std::string problem;
  EXPECT_EQ(broughtback(text, problem), want);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(said.empty()) << said.front();
  EXPECT_LT(keysread, keys.size() / 2) << "only the keys after the last checkpoint are read again";

  // Without its checkpoints the journal brings the same session back, from power-on.
  std::vector<std::string> without;
  for (const std::string& s : l)
    if (s.rfind("#= checkpoint ", 0) != 0) without.push_back(s);
  EXPECT_EQ(broughtback(joined(without), problem), want);
  EXPECT_GE(keysread, keys.size() - 1);

  // It is still a script: the runner plays it to the same screen, checkpoints and all.
  const harness::session ran = harness::run(text, "", "", false);
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(harness::diff(harness::screen(want.begin(), want.end()), ran.raw), "");
}

TEST(Checkpoint, DamagedOrForeignCheckpointsAreSaidAndLeftOut) {
  screen want;
  const std::vector<int> keys = fills(400);
  const std::vector<std::string> l = lines(live(keys, want));
  const std::vector<std::size_t> at = checkpointlines(l);
  ASSERT_GE(at.size(), 2u);
  const std::size_t last = at.back();
  auto words = [&](std::size_t line) {
    std::vector<std::string> w;
    std::istringstream in(l[line]);
    for (std::string s; in >> s;) w.push_back(s);
    return w;
  };
  // Fields: "#=" "checkpoint" AT TAPE full|delta HASH SIZE DATA.
  auto with = [&](std::size_t line, std::size_t field, const std::string& value) {
    std::vector<std::string> w = words(line), changed = l;
    w.at(field) = value;
    std::string s;
    for (const std::string& x : w) s += (s.empty() ? "" : " ") + x;
    changed[line] = s;
    return joined(changed);
  };
  std::string data = words(last).at(7);
  data[data.size() / 2] = data[data.size() / 2] == 'A' ? 'B' : 'A';
  std::string hash = words(last).at(5);
  hash[0] = hash[0] == '0' ? '1' : '0';
  std::vector<std::string> moved = l;  // the first, put after the last, where the tape was longer
  moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(at.front()));
  moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(last), l[at.front()]);
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"its bytes damaged", with(last, 7, data), "is damaged; it is left out"},
      {"its hash not that of its bytes", with(last, 5, hash), "is damaged; it is left out"},
      {"a size it does not have", with(last, 6, "12"), "is damaged; it is left out"},
      {"a tape hash of another session", with(last, 3, "0123456789abcdef"), "does not match its session"},
      {"put where the tape was longer", joined(moved), "does not match its session"},
      {"not a checkpoint at all", with(last, 4, "half"), "is damaged; it is left out"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_EQ(broughtback(c.text, problem), want) << c.name;
    EXPECT_EQ(problem, "") << c.name;
    EXPECT_TRUE(saidsomething(c.says)) << c.name << ": " << (said.empty() ? "nothing said" : said.front());
  }
}

TEST(Checkpoint, JournalCutOffInACheckpointComesBackUpToThere) {
  screen want;
  const std::vector<int> keys = fills(400);
  const std::string text = live(keys, want);
  const std::size_t line = text.rfind("\n#= checkpoint ");
  ASSERT_NE(line, std::string::npos);
  const std::string cut = text.substr(0, line + 100);
  // The same session without what came after the cut.
  std::string problem;
  const screen got = broughtback(cut, problem);
  EXPECT_NE(problem.find("was cut off"), std::string::npos) << problem;
  std::size_t keysbefore = 0;
  for (const std::string& l : lines(text.substr(0, line)))
    if (!l.empty() && l[0] != '#' && l.rfind("wait:", 0) != 0) keysbefore++;
  screen upto;
  std::vector<int> first;
  for (std::size_t i = 0, n = 0; i < keys.size() && n < keysbefore; i++, n++) {
    if (keys[i] == 0) first.push_back(keys[i++]);
    first.push_back(keys[i]);
  }
  live(first, upto);
  EXPECT_EQ(got, upto);
}

// Whether the window asks is read from the journal's end: the last "unsaved" line, when no undo or
// redo came after it; else from all of the journal, as it was before.
TEST(Checkpoint, WhetherToAskIsReadFromTheJournalsEnd) {
  screen s;
  const std::vector<int> line = {' ', '\r', 0, pc::SCAN_RIGHT, 0, pc::SCAN_RIGHT, '\r', '4', '\r'};
  std::vector<int> saved = line;
  saved.insert(saved.end(), {0, pc::SCAN_F5, 'p', '\r', 0, pc::SCAN_UP});
  const std::string unsavedtext = live(line, s), savedtext = live(saved, s), undonetext = live(line, s, true);
  EXPECT_EQ(journal::endsays(unsavedtext), 1);
  EXPECT_EQ(journal::endsays(savedtext), 0);
  EXPECT_EQ(journal::endsays(undonetext), 0) << "an undo is followed by what it left: " << undonetext;
  EXPECT_EQ(journal::endsays(unsavedtext + "Undo\n"), -1) << "killed before that is said";
  const std::string state = harness::freshdir();
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  const std::string folder = state + "/tintora", name = folder + "/session-20270101-000000-1.journal";
  const struct {
    const char* name;
    std::string text;
    bool asked;
  } cases[] = {
      {"a step not saved", unsavedtext, true},
      {"saved after its step", savedtext, false},
      {"its step taken back", undonetext, false},
      // Its end says unsaved, but the undo after it took the step back: all of it is read.
      {"the step taken back after the end says so", unsavedtext + "Undo\n", false},
      {"a journal from before those lines", "Space\n#= mark\nEnter Right Enter 4 Enter\n#= mark\nUp\n", true},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(folder);
    std::ofstream(name, std::ios::binary) << c.text;
    EXPECT_EQ(journal::unfinished(), c.asked ? name : "") << c.name;
    EXPECT_EQ(std::filesystem::exists(name), c.asked) << c.name << ": one with nothing to give back goes";
    std::filesystem::remove_all(folder);
  }
  unsetenv("XDG_STATE_HOME");
}
