// Undo and Redo in scripts: after an undo the screen, the text, the crosshair and the speed are those
// of the session's keys cut where the step began (the loop's last rest with no point pending before
// its first key); after a redo, those of the keys cut where the step taken back ended. Refused and cancelled commands are no steps, and nothing outside the
// screen happens twice.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "tests/harness.h"

using namespace harness;

namespace {

// A line, the step before every step below; then a cut of the block around the crosshair to b.cat and
// a save to p.pcs, the files they use, which are no steps.
const std::string line = "Enter Right*5 Enter 4 Enter";
const std::string first = line + " F7 Enter Right Enter \"b\" Enter F5 \"p\" Enter";

// Empty when two sessions ended on the same screen, text and state; else what differed.
std::string same(const session& want, const session& got) {
  if (got.status != 0) return "the runner failed: " + got.err;
  if (const std::string d = diff(want.raw, got.raw); !d.empty()) return "screen: " + d;
  if (want.text != got.text) return "text differs; message line: '" + got.text.at(0) + "', want '" + want.text.at(0) + "'";
  if (want.state != got.state) return "state: " + got.state + " want " + want.state;
  return "";
}

}  // namespace

TEST(Undo, TakesBackEveryKindOfStepAndRedoBringsItBack) {
  // What the user did before the step (moves, a mode, a speed: no step) stays when it is taken back.
  const struct {
    const char* name;
    const char* before;
    const char* step;
  } cases[] = {
      {"line", "Up*3", "Enter Up*4 Left*2 Enter 2 Enter"},
      {"circle", "F2 Up*4", "Enter Right*3 Enter 5 Enter"},
      {"fill", "Up*9", "F3 3 Enter"},
      {"freehand stroke", "s 1 Enter", "F1 6 Enter Right*4 Up*2 PgUp Esc"},
      {"text entry", "", "F4 \"14\" Enter n H i Esc"},
      {"text entry that typed nothing", "", "F4 2 Enter y Esc"},
      {"paste", "Up*8", "F8 Left*3 Enter \"b\" Enter"},
      {"picture load", "", "F6 \"p\" Enter"},
      {"cleared screen", "", "F10 y"},
      {"fill that changes nothing", "Up*9", "F3 0 Enter"},
      {"line after a first point dropped", "Enter Right Esc Up", "Enter Up*4 Enter 2 Enter"},
  };
  for (const auto& c : cases) {
    const std::string step = std::string(c.before) + " " + c.step;
    const std::string dir = freshdir();
    const session before = run(first + " " + c.before);
    const session after = run(first + " " + step);
    const std::string moves = " Down*2 s 7 Enter Right";  // no step: they go with the undo
    EXPECT_EQ(same(before, run(first + " " + step + moves + " Undo", dir)), "") << c.name << ": undo";
    EXPECT_EQ(same(after, run(first + " " + step + moves + " Undo Redo", dir)), "") << c.name << ": redo";
    EXPECT_EQ(same(after, run(first + " " + step + " Undo Left*2 Redo", dir)), "") << c.name << ": redo after moves";
  }
}

TEST(Undo, RefusedAndCancelledCommandsAreNoSteps) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"circle too big", "F2 Enter Right*25 Enter 4 Enter"},
      {"line cancelled at its colour", "Enter Right*3 Enter Esc"},
      {"line cancelled with Esc", "Enter Right*3 Esc"},
      {"fill cancelled", "F3 Esc"},
      {"freehand cancelled at its colour", "F1 Esc"},
      {"text entry cancelled at its colour", "F4 Esc"},
      {"picture not found", "F6 \"nosuch\" Enter"},
      {"load cancelled", "F6 Esc"},
      {"block not found", "F8 Enter \"nosuch\" Enter"},
      {"paste cancelled", "F8 Esc"},
      {"clear answered no", "F10 n"},
      {"a save, a cut, a speed and a print", "F5 \"q\" Enter F7 Enter Enter \"c\" Enter s 3 Enter F9 n"},
  };
  const session start = run("");
  for (const auto& c : cases) {
    // The line of `first` is the only step: one undo goes back to the start of the session.
    EXPECT_EQ(same(start, run("Enter Right*5 Enter 4 Enter " + std::string(c.keys) + " Undo")), "") << c.name;
  }
}

TEST(Undo, NothingToTakeBackAndKeysAtAPromptOrInAToolAreIgnored) {
  EXPECT_EQ(same(run("Right*2"), run("Undo Redo Right*2 Undo Redo")), "") << "no step yet";
  for (const char* token : {"Undo", "Redo"})
    EXPECT_EQ(same(run("Space Right", "", "", false), within(60, std::string(token) + " Space Right", "", "", false)), "")
        << token << " on the title page";
  EXPECT_EQ(same(run("Enter Right*5 Enter 4 Enter"), run("Enter Right*5 Enter Undo 4 Redo Enter")), "")
      << "at the colour prompt";
  EXPECT_EQ(same(run("F1 4 Enter Right*3 Esc"), run("F1 4 Enter Right Undo Right Redo Right Esc")), "") << "in a tool";
  EXPECT_EQ(same(run(first), run(first + " Redo")), "") << "nothing taken back";
}

TEST(Undo, ANewStepDropsTheStepsThatCouldBeRedoneAndDepthIsTheWholeSession) {
  const std::string line2 = " Up*3 Enter Up*4 Enter 2 Enter", fill = " Down*5 F3 5 Enter";
  EXPECT_EQ(same(run(first + " Up*3" + fill), run(first + line2 + " Undo" + fill + " Redo")), "");
  EXPECT_EQ(same(run(""), run(first + line2 + fill + " Undo*3")), "") << "back to the start";
  EXPECT_EQ(same(run(first + line2 + fill), run(first + line2 + fill + " Undo*3 Redo*3")), "") << "and forward again";
  EXPECT_EQ(same(run(first + line2), run(first + line2 + fill + " Undo*2 Redo")), "");
}

TEST(Undo, NoFileIsWrittenOrPrintedAgainAndFilesAreReadAsTheyWere) {
  const std::string dir = freshdir();
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  // p.pcs holds one line when it is loaded, two when it is saved again; the undo runs the load again.
  const std::string keys = first + " F9 n polls:200 F6 \"p\" Enter Up*3 Enter Up*4 Enter 2 Enter F5 \"p\" Enter";
  const session saved = run(keys, dir);
  const std::string twolines = readfile(dir + "/p.pcs"), printed = readfile(dir + "/lpt1.prn");
  ASSERT_FALSE(printed.empty());
  const std::string again = freshdir();
  writefile(again + "/tintora.cnf", "1 epson.pdf ");
  const session loaded = run(first + " F9 n polls:200 F6 \"p\" Enter Up*3", again);
  const session undone = run(keys + " Undo", dir);
  EXPECT_EQ(same(loaded, undone), "") << "the load gave back the picture as it was then";
  EXPECT_EQ(bytediff(twolines, readfile(dir + "/p.pcs")), "") << "the first save was not made again";
  EXPECT_EQ(readfile(dir + "/lpt1.prn").size(), 2 * printed.size()) << "one dump for each of the two sessions";
  EXPECT_EQ(readfile(dir + "/b.cat"), readfile(again + "/b.cat"));
}

// A session long enough for the run again to start from saved states of the PC on the way: many
// undos and redos, each held against the keys cut where the last step taken back began, or where the
// last step brought back ended.
TEST(Undo, LongSessionsUndoAndRedoToEveryStep) {
  std::vector<std::string> steps;
  for (int i = 0; i < 30; i++) {
    steps.push_back("Up Enter Right*5 Enter \"" + std::to_string(i % 15 + 1) + "\" Enter");
    steps.push_back("F3 \"" + std::to_string((i + 3) % 15 + 1) + "\" Enter");
  }
  auto cut = [&](std::size_t n) {
    std::string keys;
    for (std::size_t i = 0; i < n; i++) keys += steps[i] + " ";
    return keys;
  };
  const std::string all = cut(steps.size()) + "Down*2";
  // A line begins after its move up; a fill where the line before it ended.
  auto undone = [&](int undos, int redos) {
    const std::size_t n = steps.size() - static_cast<std::size_t>(undos);
    return redos ? cut(n + static_cast<std::size_t>(redos)) : cut(n) + (n % 2 == 0 ? "Up" : "");
  };
  const struct {
    int undos, redos;
  } cases[] = {{1, 0}, {2, 0}, {7, 0}, {25, 3}, {60, 0}, {60, 60}, {33, 20}};
  for (const auto& c : cases) {
    const std::string script = all + " Undo*" + std::to_string(c.undos) + (c.redos ? " Redo*" + std::to_string(c.redos) : "");
    EXPECT_EQ(same(run(undone(c.undos, c.redos)), run(script)), "") << script.substr(all.size());
  }
}
