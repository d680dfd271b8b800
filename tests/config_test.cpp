// The "p" key: the port and type prompts, the configuration file tintora.cnf they write, to the byte,
// and the dumps that follow it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <set>
#include <string>
#include <vector>
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

namespace {

const char* const notfound = "Config file not found, press \"p\" to enter printer port number";

// A fresh directory holding tintora.cnf with the given bytes, or none when cnf is null.
std::string cnfdir(const char* cnf) {
  const std::string dir = freshdir();
  if (cnf) writefile(dir + "/tintora.cnf", cnf);
  return dir;
}

// The monochrome dump of a black screen with the given setup and graphics codes.
std::string blankdump(int setup1, int setup2, int mono) { return monostream(blank(), {setup1, setup2, mono, 0}); }

}  // namespace

TEST(Config, PortAndTypeAreWrittenToTheByte) {
  struct Case {
    const char* keys;
    const char* file;
  };
  const Case cases[] = {
      {"p 1 Enter Enter", "1 epson.pdf "},
      {"p 2 Enter Enter", "2 epson.pdf "},
      {"p 3 Enter \"lq\" Enter", "3 lq.pdf "},
      {"P 3 Enter \"lq\" Enter", "3 lq.pdf "},
      {"p 2 Enter \"abcdefghijkl\" Enter", "2 abcdefgh.pdf "},
      {"p 1 Enter \"abcdefghijklmno\"", "1 abcdefgh.pdf "},  // the fifteenth letter ends the type
      {"p 1 Enter Esc", "1 epson.pdf "},
      {"p 0 Enter 4 Enter 2 Enter Enter", "2 epson.pdf "},
      {"p \"12\" Enter 3 Enter Enter", "3 epson.pdf "},
      {"p \"0002\" Enter", "2 epson.pdf "},  // four digits end the number; the Enter answers the type
      {"p 2 Enter \"ep.s-on\" Enter", "2 epson.pdf "},
      {"p 1 Enter \"LQ850\" Enter", "1 LQ850.pdf "},
      {"p 1 Enter \"ab\" Backspace Backspace Enter \"lq\" Enter", "1 lq.pdf "},
      {"p 1 Enter \"ab\" Backspace Backspace Esc", "1 epson.pdf "},
      {"p 2 Enter \"lq\" Enter p 3 Enter Enter", "3 epson.pdf "},
  };
  for (const char* before : {static_cast<const char*>(nullptr), "2 oldtype.pdf "}) {
    for (const Case& c : cases) {
      const session s = run(c.keys, cnfdir(before));
      ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
      EXPECT_EQ(bytediff(c.file, readfile(s.dir + "/tintora.cnf")), "") << c.keys;
      if (before) {
        EXPECT_EQ(s.text[0], msgline("Line mode", 'L')) << c.keys;
      }
    }
  }
}

TEST(Config, EscAtThePortPromptLeavesTheFileAlone) {
  const char* const keys[] = {"p Esc", "p 0 Enter Esc", "p 4 Enter 9 Enter Esc", "p 1 Backspace Esc"};
  for (const char* before : {"2 lq.pdf ", "3 my.pdf \n-- kept as it is\n"}) {
    for (const char* k : keys) {
      const session s = run(k, cnfdir(before));
      ASSERT_EQ(s.status, 0) << k << ": " << s.err;
      EXPECT_EQ(bytediff(before, readfile(s.dir + "/tintora.cnf")), "") << k;
      EXPECT_EQ(s.text[0], msgline("Line mode", 'L')) << k << ": no printer type is asked";
    }
  }
  for (const char* k : keys) EXPECT_EQ(names(run(k).dir), std::set<std::string>{}) << k << ": no file is made";
}

TEST(Config, PromptsAndMessages) {
  struct Case {
    const char* keys;
    const char* cnf;
    std::string line;
    char letter;
  };
  const Case cases[] = {
      {"p", "1 epson.pdf ", "Enter parallel port number (1-3) ", 'L'},
      {"p 2", "1 epson.pdf ", "Enter parallel port number (1-3) 2", 'L'},
      {"p", nullptr, notfound, 'L'},
      // The number is read all the same, echoed after the message that replaced the prompt.
      {"p 2", nullptr, std::string(notfound) + "        2", 'L'},
      {"p 0 Enter", "1 epson.pdf ", "Invalid printer port enter again or ESC ", 'L'},
      {"p 4 Enter 7", "1 epson.pdf ", "Invalid printer port enter again or ESC 7", 'L'},
      {"p 1 Enter", "1 epson.pdf ", "Enter printer type ", 'L'},
      {"p 1 Enter \"lq.x\"", nullptr, "Enter printer type lqx", 'L'},
      {"p 1 Enter Enter", nullptr, "Line mode", 'L'},
      {"p Esc", nullptr, "Line mode", 'L'},
      // Four digits echoed after that message reach past the resting message's 71 columns.
      {"p \"0002\" Enter", nullptr, "Line mode" + std::string(62, ' ') + "02", 'L'},
      {"F2 p 1 Enter Enter", nullptr, "Circle mode", 'C'},
      {"F2 p Esc", "1 epson.pdf ", "Circle mode", 'C'},
      {"Enter p 1 Enter Enter", nullptr, "Plot first point at 1 1", 'L'},
      {"Enter Right p Esc", nullptr, "Plot first point at 1 1", 'L'},
      {"F2 Right Enter p 1 Enter Enter", nullptr, "Plot first point at 11 1", 'C'},
      // The point stays pending: the next Enter asks for the colour.
      {"Enter Right p 2 Enter Enter Enter", nullptr, "Enter color (Color 0 erases) ", 'L'},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys, cnfdir(c.cnf));
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.line, c.letter)) << c.keys;
  }
}

TEST(Config, CrosshairAndMarkerStayOnTheScreen) {
  // A first point at plane (1, 1), the crosshair at (11, 1), then "p" and its answers: the marker, the
  // crosshair and the legend are untouched, also while the prompt waits.
  for (const char* keys : {"Enter Right p", "Enter Right p 1 Enter", "Enter Right p 1 Enter Enter", "Enter Right p Esc"}) {
    const session s = run(keys);
    ASSERT_EQ(s.status, 0) << keys << ": " << s.err;
    std::vector<std::uint8_t> want(640 * 350, 0);
    cross(want, 1, 1, 2);
    cross(want, 11, 1, 2);
    for (int y = 14; y <= 335; y++)
      for (int x = 0; x < 640; x++)
        ASSERT_EQ(s.pixel(x, y), want[y * 640 + x]) << keys << ": pixel (" << x << ", " << y << ")";
    EXPECT_EQ(s.text[24], linelegend) << keys;
    EXPECT_EQ(s.text[0].substr(79), "L") << keys;
  }
}

TEST(Config, RestingMessageWidths) {
  // A dot of colour 13 in every cell of the message line from column 13 on; after "p" the dots of the
  // cells its messages wrote are gone.
  std::string ruler;
  for (int c = 13; c < 79; c++) ruler += rec(8 * c + 3, 6, 13);
  struct Case {
    const char* before;  // keys before the picture is loaded
    const char* keys;
    int width;
  };
  const Case cases[] = {
      {"", "p 1 Enter Enter", 71},
      {"", "p Esc", 71},
      {"F2 ", "p 1 Enter Enter", 73},
      {"F2 ", "p Esc", 73},
  };
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/ruler.pcs", ruler + picend);
    const session s = run(std::string(c.before) + "F6 \"ruler\" Enter " + c.keys, dir);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    int width = 13;
    while (width < 79 && s.pixel(8 * width + 3, 6) != 13) width++;
    EXPECT_EQ(width, c.width) << c.before << c.keys;
    for (int col = width; col < 79; col++) EXPECT_EQ(s.pixel(8 * col + 3, 6), 13) << c.keys << " cell " << col;
  }
}

TEST(Config, ExistingFileIsFoundAndReplacedWhateverItsCase) {
  const std::string dir = freshdir();
  writefile(dir + "/TINTORA.CNF", "1 epson.pdf ");
  const session prompt = run("p", dir);
  EXPECT_EQ(prompt.text[0], msgline("Enter parallel port number (1-3) ", 'L'));
  const session s = run("p 3 Enter \"lq\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(bytediff("3 lq.pdf ", readfile(dir + "/TINTORA.CNF")), "");
  EXPECT_EQ(names(dir), (std::set<std::string>{"TINTORA.CNF", "TINTORA.CNF.bak"}));
  EXPECT_EQ(readfile(dir + "/TINTORA.CNF.bak"), "1 epson.pdf ") << "the replaced file";
}

TEST(Config, DirectoryOfTheNameIsNoConfigurationFile) {
  const std::string dir = freshdir();
  ASSERT_EQ(mkdir((dir + "/tintora.cnf").c_str(), 0755), 0);
  EXPECT_EQ(run("p", dir).text[0], msgline(notfound, 'L'));
  const session s = run("F9 n", dir);
  EXPECT_EQ(s.text[0], msgline(notfound, 'L'));
  EXPECT_EQ(readfile(dir + "/lpt1.prn"), "");
}

TEST(Config, FailedWriteKeepsTheOldFile) {
  // Every write fails past one byte. The runner cannot write its screen outputs then either; what
  // counts is the configuration file, and no temporary file left beside it.
  const std::string old = "2 lq.pdf ";
  const std::string dir = cnfdir(old.c_str());
  filelimited("p 1 Enter Enter", dir, 1);
  EXPECT_EQ(bytediff(old, readfile(dir + "/tintora.cnf")), "");
  EXPECT_EQ(names(dir), std::set<std::string>{"tintora.cnf"});
  // The message says that the file could not be written, and the resting message does not cover it;
  // shown here where a folder has the name.
  const std::string folder = freshdir();
  ASSERT_EQ(mkdir((folder + "/tintora.cnf").c_str(), 0755), 0);
  EXPECT_EQ(run("p 1 Enter Enter", folder).text.at(0), msgline("Drive not ready", 'L'));
  EXPECT_EQ(names(folder), std::set<std::string>{"tintora.cnf"});
}

TEST(Config, DumpsFollowTheFileThatPWrote) {
  // No definition file in the directory: epson.pdf comes from the definitions installed with the
  // program, codes 33 18 4B 5A.
  const session one = run("p 1 Enter Enter F9 n");
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(bytediff(blankdump(0x33, 0x18, 0x4B), readfile(one.dir + "/lpt1.prn")), "");
  EXPECT_EQ(one.text[0], msgline("Line mode", 'L'));

  // Port 3 and type lq: lq.pdf in the directory, read afresh by each dump; the second "p" after the
  // first dump moves the printing to port 2.
  const std::string dir = freshdir();
  writefile(dir + "/lq.pdf", "1b 40 4c 5a");
  const session s = run("p 3 Enter \"lq\" Enter F9 n wait:1 p 2 Enter Enter F9 n", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(bytediff(blankdump(0x1B, 0x40, 0x4C), readfile(dir + "/lpt3.prn")), "");
  EXPECT_EQ(bytediff(blankdump(0x33, 0x18, 0x4B), readfile(dir + "/lpt2.prn")), "");
  EXPECT_EQ(readfile(dir + "/lpt1.prn"), "");

  // A type without a definition anywhere.
  const session none = run("p 1 Enter \"nosuch\" Enter F9 n");
  EXPECT_EQ(none.text[0], msgline("Invalid printer definition file, press \"p\" to enter printer port number", 'L'));
  EXPECT_EQ(readfile(none.dir + "/lpt1.prn"), "");
}
