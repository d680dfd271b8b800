// The key-script language of tintora-replay: scripts it cannot read, and the forms it takes.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "tests/harness.h"

namespace {

using harness::session;

// The tests hand key scripts to the replay program and judge it by its exit status, its error text
// and the files it leaves. Tables of scripts go through harness::run, which returns the status,
// errors, screen and state of one run; pipes, devices and redirected output need a shell, so those
// tests build a command line and read the results back from a fresh folder. Refused scripts must
// leave no trace of a run. Accepted ones are judged mostly by their final state: from row 1,
// column 1, a Right adds t to the row and an Up adds t to the column.
std::vector<std::string> files(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      // Skips the script kept in the folder and names that start with .out; rfind from position 0
      // can match only at the start.
      if (n != "." && n != ".." && n != ".script" && n.rfind(".out", 0) != 0) names.push_back(n);
    }
    closedir(d);
  }
  return names;
}

TEST(ScriptErrors, ExitTwoWithScriptAndLineAndTheProgramNotRun) {
  const struct {
    const char* name;
    const char* script;
    int line;
  } cases[] = {
      {"UnknownName", "Space\nRight Foo", 2},
      {"MisspelledAfterComments", "Space # the title\n\n# a comment line\nUp Dwn Left", 4},
      {"TwoCharacters", "Space ab", 1},
      {"NoSuchFunctionKey", "Space\nF11", 2},
      {"CodeTooLarge", "code:256", 1},
      {"HexCodeTooLarge", "Space\ncode:0x100", 2},
      {"CodeNotANumber", "code:x", 1},
      {"CodeEmpty", "Space\n\ncode:", 3},
      {"CodeNegative", "code:-1", 1},
      {"BadHexDigit", "code:0x1G", 1},
      {"ExtTooLarge", "Space ext:256", 1},
      {"ExtEmpty", "ext:", 1},
      {"RepeatNotANumber", "Space\nUp*x", 2},
      {"RepeatEmpty", "Up*", 1},
      {"UnterminatedString", "Space\n\"abc", 2},
      {"WaitNotANumber", "Space\nwait:soon", 2},
      {"WaitEmpty", "wait:", 1},
      {"PollsNotANumber", "Space\npolls:some Right", 2},
      {"PollsRepeated", "polls:3*2 Right", 1},
  };
  for (const auto& c : cases) {
    const std::string dir = harness::freshdir();
    const std::string script = std::string("snap:") + dir + "/early Right\n" + c.script;
    const session s = harness::run(script, dir, "", false);
    EXPECT_EQ(s.status, 2) << c.name << ": " << s.err;
    const std::string prefix = dir + "/.script:" + std::to_string(c.line + 1) + ": ";
    EXPECT_EQ(s.err.substr(0, prefix.size()), prefix) << c.name;
    // The final newline takes one character after the prefix, so this asks for at least one
    // character of message.
    EXPECT_GT(s.err.size(), prefix.size() + 1) << c.name << ": says what is wrong";
    EXPECT_TRUE(s.raw.empty()) << c.name << ": the program ran and wrote its screen";
    EXPECT_TRUE(s.state.empty()) << c.name << ": the program ran and wrote its state";
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(files(dir).empty()) << c.name << ": the program ran and wrote " << files(dir).front();
  }
}

TEST(ScriptErrors, TooManyKeysAndLongWordsQuotedShort) {
  const std::string hundred(100, 'x');
  // Quoted text is cut to 40 characters before the dots: Foo and 37 more here, code: and 35 or *
  // and 39 below.
  const std::string forty = "Foo" + std::string(37, 'x');
  const struct {
    std::string script, message;
  } cases[] = {
      {"Space\n\"" + hundred + "y\"*1000000", "2: too many keys (limit 100000000)"},
      {"\"" + hundred + "\"*1000000\nRight", "2: too many keys (limit 100000000)"},  // the limit itself is allowed
      {"Space\nFoo" + hundred, "2: unknown key: " + forty + "..."},
      {"code:" + hundred, "1: code:N needs a number 0-255: code:" + hundred.substr(0, 35) + "..."},
      {"Space \"a\"" + hundred, "1: unexpected text after string: " + hundred.substr(0, 40) + "..."},
      {"Up*" + hundred, "1: repetition needs *N with N a number up to 1000000: *" + hundred.substr(0, 39) + "..."},
  };
  for (const auto& c : cases) {
    const std::string dir = harness::freshdir();
    const session s = harness::run(c.script, dir, "", false);
    EXPECT_EQ(s.status, 2) << c.message;
    EXPECT_EQ(s.err, dir + "/.script:" + c.message + "\n");
    EXPECT_TRUE(s.state.empty()) << c.message << ": the program ran";
  }
}

// Runs the runner through the shell on a script path, giving its exit status; out receives its
// standard error, or with state its state output.
int runpath(const std::string& path, std::string& out, bool state = false) {
  const std::string dir = harness::freshdir();
  // system() uses sh, which need not know <( ), hence bash. The path lands inside a double-quoted
  // argument, so callers add their own single quotes and put a backslash before a double quote.
  const std::string cmd = "bash -c \"" + std::string(REPLAY) + " --state '" + dir + "/state' " + path + "\" 2>'" +
                          dir + "/err'";
  const int rc = std::system(cmd.c_str());
  out = harness::readfile(dir + (state ? "/state" : "/err"));
  // -1 cannot be confused with a real exit status, which is 0 to 255.
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ScriptSources, AFolderOrADeviceIsRefusedAndAPipeIsReadToTheKeyLimit) {
  std::string out;
  const std::string dir = harness::freshdir();
  EXPECT_EQ(runpath("'" + dir + "'", out), 2);
  EXPECT_EQ(out, dir + ":0: cannot read the script: is a folder, not a file\n");
  EXPECT_EQ(runpath("/dev/zero", out), 2);
  EXPECT_EQ(out, "/dev/zero:0: cannot read the script: is a device, not a file\n");
  EXPECT_EQ(runpath("<(printf 'Space\\nRight Right')", out, true), 0);
  EXPECT_EQ(out, "row 21\ncolumn 1\nt 10\n");
  // A pipe that never ends stops at the first line past the limit of keys.
  EXPECT_EQ(runpath("<(yes '\\\"" + std::string(200, 'a') + "\\\"*1000000')", out), 2);
  // Bash chooses the pipe's path, so the comparison starts at the first colon.
  EXPECT_EQ(out.substr(out.find(':')), ":1: too many keys (limit 100000000)\n");
}

TEST(ScriptForms, KeysNamesCharactersStringsCodesAndRepeats) {
  // polls:N lets N checks for a key pass before the next key is offered. With 80 checks in the
  // dump, polls:79 leaves the last one to the first Right, which is dropped, so only the second
  // moves, to row 11. After polls:80 both move, to row 21.
  const struct {
    const char* name;
    const char* script;
    // LongRepeatsEveryTime traced: Right*13 takes row 1 to 131, five ext:75 bring it back to 81,
    // the empty string types nothing, and Up*11 takes column 1 to 111.
    const char* state;
    const char* row0;  // start of the message line
  } cases[] = {
      {"NamesIgnoreCase", "space right RIGHT rIgHt up DOWN pgup PGDN home END", "row 31\ncolumn 1\nt 10\n", "Welcome"},
      {"ExtendedByNumber", "Space ext:77*3", "row 31\ncolumn 1\nt 10\n", "Welcome"},
      {"RepeatOnANamedKey", "Space Right*3 Up*2", "row 31\ncolumn 21\nt 10\n", "Welcome"},
      {"LongRepeatsEveryTime", "Space Right*13 ext:75*5 \"\"*9 Up*11", "row 81\ncolumn 111\nt 10\n", "Welcome"},
      {"CodeInDecimal", "Space code:13", "row 1\ncolumn 1\nt 10\n", "Plot first point at 1 1"},
      {"CodeInHex", "Space code:0x0D", "row 1\ncolumn 1\nt 10\n", "Plot first point at 1 1"},
      {"CharactersAreTheirCodes", "Space s 7 Enter Right", "row 8\ncolumn 1\nt 7\n", "Line mode"},
      {"StringTypesItsCharacters", "Space \"s5\" Enter Right", "row 6\ncolumn 1\nt 5\n", "Line mode"},
      {"EscapedQuoteInString", "Space s \"1\\\"2\" Enter", "row 1\ncolumn 1\nt 12\n", "Line mode"},
      {"EscapedBackslashEndsBeforeTheQuote", "Space s \"3\\\\\" Enter", "row 1\ncolumn 1\nt 3\n", "Line mode"},
      {"RepeatedString", "Space \"s1\" \"0\"*2 Enter Right", "row 101\ncolumn 1\nt 100\n", "Line mode"},
      {"CommentsToTheEndOfTheLine", "Space # Right Right\nRight # Up", "row 11\ncolumn 1\nt 10\n", "Welcome"},
      {"AnyWhiteSpace", "Space\tRight\r\n\n  Right\n", "row 21\ncolumn 1\nt 10\n", "Welcome"},
      {"WaitLetsTimePass", "Space wait:250 Right wait:0", "row 11\ncolumn 1\nt 10\n", "Welcome"},
      // The dump checks for a key once before each of its 80 bands and drops any key but Esc.
      {"KeysDuringADumpGoToItsChecks", "Space p 1 Enter Enter F9 n Right Right", "row 1\ncolumn 1\nt 10\n", "Line mode"},
      {"PollsPassTheDumpsChecks", "Space p 1 Enter Enter F9 n Right polls:200 Right", "row 11\ncolumn 1\nt 10\n", "Line mode"},
      {"PollsReachTheLastCheck", "Space p 1 Enter Enter F9 n polls:79 Right Right", "row 11\ncolumn 1\nt 10\n", "Line mode"},
      {"PollsPastTheLastCheck", "Space p 1 Enter Enter F9 n polls:80 Right Right", "row 21\ncolumn 1\nt 10\n", "Line mode"},
      {"PollsAtTheTitlePage", "polls:5 Space Right", "row 11\ncolumn 1\nt 10\n", "Welcome"},
      {"EmptyScript", "", "", ""},
  };
  for (const auto& c : cases) {
    const session s = harness::run(c.script, "", "", false);
    EXPECT_EQ(s.status, 0) << c.name << ": " << s.err;
    // An empty expected state leaves the exit status as the only check.
    if (*c.state) {
      EXPECT_EQ(s.state, c.state) << c.name;
      // Guards text[0] below; a failure here ends the whole test, not just this case.
      ASSERT_EQ(s.text.size(), 25u) << c.name;
      EXPECT_EQ(s.text[0].substr(0, std::string(c.row0).size()), c.row0) << c.name;
    }
  }
}

TEST(ScriptForms, SnapWritesAllFourOutputsWhenTheProgramNextLooksForAKey) {
  const std::string dir = harness::freshdir();
  const session s = harness::run("Right snap:" + dir + "/mid Right Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(harness::readfile(dir + "/mid.state"), "row 11\ncolumn 1\nt 10\n");
  const std::string raw = harness::readfile(dir + "/mid.raw");
  // One byte per pixel, 640 by 350, with pixel (x, y) at y * 640 + x. The size is checked before
  // indexing.
  ASSERT_EQ(raw.size(), 224000u);
  EXPECT_EQ(raw[175 * 640 + 330], 2) << "the crosshair at (11, 1) in the snapshot";
  // The second Right came after the snapshot, so this tells the middle of the run from its end.
  EXPECT_EQ(s.pixel(330, 175), 0) << "and gone from there at the end";
  const std::string text = harness::readfile(dir + "/mid.txt");
  // Each line is 80 characters and a line break, so line n starts at 81 * n.
  ASSERT_EQ(text.size(), 25u * 81u);
  EXPECT_EQ(text.substr(0, 18), "Welcome to Tintora");
  EXPECT_EQ(text.substr(81 * 24, 8), "F1-Draw ");
  EXPECT_TRUE(harness::exists(dir + "/mid.png"));
  // The PNG signature has one byte before these letters.
  EXPECT_EQ(harness::readfile(dir + "/mid.png").substr(1, 3), "PNG");
  EXPECT_EQ(s.text[0].substr(0, 23), "Plot first point at 21 ");
}

}  // namespace

// An output that is a device or a pipe, or a link to one, is written into: renaming a finished file
// over it would put a file in its place (as root, over /dev/stdout itself). A folder is refused.
TEST(Outputs, ADeviceOrPipeIsWrittenIntoAndAFolderRefused) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/s.txt", "Space");
  ASSERT_EQ(symlink("/dev/stdout", (dir + "/screen.raw").c_str()), 0);
  // The pipeline's status is that of wc, so a failed replay shows in the count rather than in the
  // status.
  const std::string cmd = "cd '" + dir + "' && " + std::string(REPLAY) + " --raw screen.raw s.txt | wc -c > count";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(harness::readfile(dir + "/count"), "224000\n");
  struct stat st;
  // lstat examines the link itself, where stat would follow it.
  ASSERT_EQ(lstat((dir + "/screen.raw").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
  // Standard output an ordinary file, as a shell's > makes it: the output goes on where it stands.
  const std::string logged = "cd '" + dir + "' && (echo before; " + std::string(REPLAY) +
                             " --state /dev/stdout s.txt; echo after) > log";
  ASSERT_EQ(std::system(logged.c_str()), 0);
  // Truncating the log or writing from its start would damage the first line.
  EXPECT_EQ(harness::readfile(dir + "/log"), "before\nrow 1\ncolumn 1\nt 10\nafter\n");
  ASSERT_EQ(lstat("/dev/stdout", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "/dev/stdout was replaced by a file";
  // A timelapse into a pipe comes out as it is made, the pipe left a pipe.
  ASSERT_EQ(mkfifo((dir + "/lapse.gif").c_str(), 0600), 0);
  // The reader starts in the background because opening a FIFO for writing blocks until it has a
  // reader. The wait lets cat finish got.gif before it is checked.
  const std::string lapse = "cd '" + dir + "' && (cat lapse.gif > got.gif & " + std::string(REPLAY) +
                            " --timelapse lapse.gif s.txt; wait)";
  ASSERT_EQ(std::system(lapse.c_str()), 0);
  EXPECT_EQ(harness::readfile(dir + "/got.gif").substr(0, 6), "GIF89a");
  ASSERT_EQ(lstat((dir + "/lapse.gif").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  mkdir((dir + "/folder").c_str(), 0700);
  // The same s.txt ran in the commands above, so the refusal comes from the output folder.
  const std::string refused = "cd '" + dir + "' && " + std::string(REPLAY) + " --raw folder s.txt 2> err";
  const int rc = std::system(refused.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) != 0);
  EXPECT_NE(harness::readfile(dir + "/err").find("it is a folder"), std::string::npos) << harness::readfile(dir + "/err");
}
