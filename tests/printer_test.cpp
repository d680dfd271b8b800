// Printing through F9: the byte streams of the monochrome and grey-shade dumps, compared to the byte
// with streams built here from the picture, the ESC abort between bands, the readiness check of
// printer 0, the routing to ports 2 and 3, printers on pipes that are read slowly or not at all, and
// the messages when a file is missing or damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "pc/machine.h"
#include "print/print.h"
#include "screen/screen.h"
#include "journal/journal.h"
#include "loop/loop.h"
#include "tests/expect.h"
#include "tests/front.h"
#include "tests/harness.h"

using namespace harness;

namespace {

screen onepixel(int x, int y, int c) {
  screen pic(640 * 350, 0);
  pic[y * 640 + x] = static_cast<std::uint8_t>(c);
  return pic;
}

const codes epson = {0x33, 0x18, 0x4B, 0x5A};  // the definitions installed with the program
const codes mine = {0x41, 0x42, 0x43, 0x44};   // test.pdf

// The grey-shade dump: per band two passes over the same line, blue and red dots in the first, green
// and intensity dots in the second.
std::string greystream(const screen& pic, const codes& c, int bands = 80, bool stopped = false) {
  const int background = pic[0];
  std::string out = head(c);
  for (int b = 0; b < bands; b++) {
    const int x = 639 - 8 * b;
    std::string pass[2];
    for (auto& p : pass) p = bytes({0x1B, c.grey, 0x44, 0x06}) + std::string(320, '\0');
    for (int y = 15; y <= 335; y++) {
      int bit[4] = {0, 0, 0, 0};
      for (int i = 0; i < 8; i++) {
        const int colour = pic[y * 640 + x - i];
        if (colour == background) continue;
        for (int k = 0; k < 4; k++)
          if (colour & (1 << k)) bit[k] |= 0x80 >> i;
      }
      pass[0] += bytes({bit[0], 0, bit[2], 0});
      pass[1] += bytes({0, bit[1], 0, bit[3]});
    }
    out += pass[0] + "\x0D" + pass[1] + "\x0D\x0A";
  }
  return out + (stopped ? "\x1B\x32" : "") + "\x0C";
}

// A directory with the picture in pic.pcs, tintora.cnf with the given text and, unless empty, test.pdf.
std::string printdir(const screen& pic, const std::string& cnf, const std::string& pdf = "41 42 43 44\n") {
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", pcsof(pic));
  if (!cnf.empty()) writefile(dir + "/tintora.cnf", cnf);
  if (!pdf.empty()) writefile(dir + "/test.pdf", pdf);
  return dir;
}

// What the printers of a session received; a printer never used may have an empty file or none.
std::string lpt(const session& s, int n) { return readfile(s.dir + "/lpt" + std::to_string(n) + ".prn"); }

// A named pipe as a printer's sink, made in dir, and the test as its reader when it has one: opened
// without waiting for the writer and cut down to one page, so that a dump fills it.
struct pipeprinter {
  std::string path;
  int fd = -1;
  pipeprinter(const std::string& dir, bool reader) : path(dir + "/p.fifo") {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    if (!reader) return;
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_SETPIPE_SZ, 4096), 4096);
  }
  ~pipeprinter() {
    if (fd >= 0) close(fd);
  }
  // What the pipe holds now, up to n bytes.
  std::string take(std::size_t n = SIZE_MAX) {
    std::string out;
    char b[4096];
    while (out.size() < n) {
      const ssize_t got = read(fd, b, std::min(sizeof b, n - out.size()));
      if (got <= 0) break;
      out.append(b, static_cast<std::size_t>(got));
    }
    return out;
  }
};

// The colour of a crosshair at plane (1, 1) over the picture: red over green or cyan, else green.
int crosscolour(const screen& pic) { return overlaycolour(pic[sy(1) * 640 + sx(1)]); }

}  // namespace

TEST(Printer, MonochromeDumpIsExactToTheByte) {
  struct Case {
    const char* what;
    screen pic;
  };
  const Case cases[] = {
      {"black screen", screen(640 * 350, 0)},
      {"busy picture", busy(5)},
      {"one pixel at (639, 15)", onepixel(639, 15, 9)},
      {"one pixel at (0, 335)", onepixel(0, 335, 9)},
      {"one pixel at (632, 15)", onepixel(632, 15, 1)},
      {"one pixel at (7, 335)", onepixel(7, 335, 15)},
  };
  for (const Case& c : cases) {
    const session s = run("F6 \"pic\" Enter F9 n", printdir(c.pic, "1 test.pdf "));
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    const std::string out = lpt(s, 1);
    EXPECT_EQ(out.size(), 32576u) << c.what;
    EXPECT_EQ(bytediff(monostream(c.pic, mine), out), "") << c.what;
    EXPECT_EQ(s.text[0], msgline("Line mode", 'L')) << c.what;
    EXPECT_EQ(lpt(s, 2) + lpt(s, 3), "") << c.what;
  }
  // The single pixels spelled out: bit 7 of the first dot byte of the first band, bit 0 of the last
  // dot byte of the last band.
  const std::string first = monostream(onepixel(639, 15, 9), mine), last = monostream(onepixel(0, 335, 9), mine);
  EXPECT_EQ(first[15 + 84], '\x80');
  EXPECT_EQ(last[15 + 79 * 407 + 84 + 320], '\x01');
  EXPECT_EQ(bytediff(bytes({0x1B, 0x43, 0x91, 0x01}), first.substr(15, 4)), "");
  EXPECT_EQ(bytediff(bytes({0x0D, 0x0A, 0x0C}), last.substr(32573)), "");
}

TEST(Printer, GreyDumpIsExactToTheByte) {
  struct Case {
    const char* what;
    screen pic;
    std::size_t at;  // where the one set data byte must be (0: not spelled out)
  };
  const std::size_t pass1 = 15 + 324, pass2 = 15 + 1608 + 1 + 324;
  const Case cases[] = {
      {"black screen", screen(640 * 350, 0), 0},
      {"busy picture", busy(9), 0},
      {"colour 15 at (639, 15)", onepixel(639, 15, 15), 0},
      {"colour 1 at (639, 15)", onepixel(639, 15, 1), pass1},
      {"colour 2 at (639, 15)", onepixel(639, 15, 2), pass2 + 1},
      {"colour 4 at (639, 15)", onepixel(639, 15, 4), pass1 + 2},
      {"colour 8 at (639, 15)", onepixel(639, 15, 8), pass2 + 3},
      {"colour 15 at (0, 335)", onepixel(0, 335, 15), 0},
  };
  for (const Case& c : cases) {
    const session s = run("F6 \"pic\" Enter F9 y", printdir(c.pic, "1 test.pdf "));
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    const std::string out = lpt(s, 1);
    EXPECT_EQ(out.size(), 257536u) << c.what;
    EXPECT_EQ(bytediff(greystream(c.pic, mine), out), "") << c.what;
    EXPECT_EQ(s.text[0], msgline("Line mode", 'L')) << c.what;
    if (c.at) {
      std::string want = greystream(screen(640 * 350, 0), mine);
      want[c.at] = '\x80';
      EXPECT_EQ(bytediff(want, out), "") << c.what;
    }
  }
  // Colour 15 at (639, 15) and at (0, 335) spelled out.
  const std::string first = greystream(onepixel(639, 15, 15), mine), last = greystream(onepixel(0, 335, 15), mine);
  EXPECT_EQ(bytediff(bytes({0x1B, 0x44, 0x44, 0x06}), first.substr(15, 4)), "");
  EXPECT_EQ(bytediff(bytes({0x80, 0, 0x80, 0, 0, 0}), first.substr(pass1, 6)), "");
  EXPECT_EQ(bytediff(bytes({0, 0x80, 0, 0x80, 0, 0}), first.substr(pass2, 6)), "");
  const std::size_t band = 15 + 79 * 3219;
  EXPECT_EQ(bytediff(bytes({1, 0, 1, 0, 0x0D}), last.substr(band + 1604, 5)), "");
  EXPECT_EQ(bytediff(bytes({0, 1, 0, 1, 0x0D, 0x0A, 0x0C}), last.substr(band + 1609 + 1604)), "");
}

TEST(Printer, InstalledEpsonDefinitionServesWhenNoneIsInTheDirectory) {
  const screen pic = busy(13);
  const session mono = run("F6 \"pic\" Enter F9 n", printdir(pic, "1 epson.pdf ", ""));
  ASSERT_EQ(mono.status, 0) << mono.err;
  EXPECT_EQ(bytediff(monostream(pic, epson), lpt(mono, 1)), "");
  const session grey = run("F6 \"pic\" Enter F9 Y", printdir(pic, "1 epson.pdf ", ""));
  EXPECT_EQ(bytediff(greystream(pic, epson), lpt(grey, 1)), "");
  // A definition in the directory comes first, whatever the case of its name.
  const std::string dir = printdir(pic, "1 epson.pdf ", "");
  writefile(dir + "/EPSON.PDF", "41 42 43 44");
  const session own = run("F6 \"pic\" Enter F9 n", dir);
  EXPECT_EQ(bytediff(monostream(pic, mine), lpt(own, 1)), "");
}

TEST(Printer, EscStopsTheDumpBetweenBands) {
  // Every key typed after the answer is there for the dump's look at the keyboard before a band:
  // the keys before ESC are swallowed, one per band, an extended key with both its codes.
  struct Case {
    const char* keys;
    bool grey;
    int bands;
  };
  const Case cases[] = {
      {"F9 n Esc", false, 0},   {"F9 n x Esc", false, 1},       {"F9 n F10 x Esc", false, 2},
      {"F9 n s 5 Esc", false, 2}, {"F9 y Esc", true, 0},          {"F9 y x Esc", true, 1},
      {"F9 Y Up Down Esc", true, 2},      {"F9 n ext:27 Esc", false, 1},
  };
  const screen pic = busy(17);
  for (const Case& c : cases) {
    const session s = run(std::string("F6 \"pic\" Enter ") + c.keys, printdir(pic, "1 test.pdf "));
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    const std::string want = c.grey ? greystream(pic, mine, c.bands, true) : monostream(pic, mine, c.bands, true);
    EXPECT_EQ(bytediff(want, lpt(s, 1)), "") << c.keys;
    EXPECT_EQ(s.text[0], msgline("Line mode", 'L')) << c.keys;
    EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n") << c.keys;
  }
  // A second dump is added to the printer's bytes after the first.
  const session twice = run("F6 \"pic\" Enter F9 n wait:1 F9 y", printdir(pic, "1 test.pdf "));
  EXPECT_EQ(bytediff(monostream(pic, mine) + greystream(pic, mine), lpt(twice, 1)), "");
  // Keys other than ESC are swallowed by a dump that runs to its end.
  const session s = run("F6 \"pic\" Enter F9 n s Right", printdir(pic, "1 test.pdf "));
  EXPECT_EQ(bytediff(monostream(pic, mine), lpt(s, 1)), "");
  EXPECT_EQ(s.text[0], msgline("Line mode", 'L'));
  EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n");
}

TEST(Printer, GreyQuestionAndItsAnswers) {
  const screen pic = busy(19);
  struct Case {
    const char* keys;
    const char* options;
    int dump;  // 0 none, 1 mono, 2 grey
    const char* line;
  };
  const Case cases[] = {
      {"F9", "", 0, "Would you like shades of grey to represent color? (y, n) "},
      {"F9 Esc", "", 0, "Line mode"},
      {"F9 Esc", "--printer-busy", 0, "Printer problem"},
      {"F9 n", "--printer-busy", 0, "Printer problem"},
      {"F9 y", "--printer-busy", 0, "Printer problem"},
      {"F9 Enter", "", 1, "Line mode"},
      {"F9 N", "", 1, "Line mode"},
      {"F9 Up", "", 1, "Line mode"},  // an extended key is an answer other than yes, both its codes taken
      {"F9 Y", "", 2, "Line mode"},
      {"F9 ext:121", "", 1, "Line mode"},  // extended keys whose second code is that of y, Y, ESC
      {"F9 ext:89", "", 1, "Line mode"},
      {"F9 ext:27", "", 1, "Line mode"},
  };
  for (const Case& c : cases) {
    const session s = run(std::string("F6 \"pic\" Enter ") + c.keys, printdir(pic, "1 test.pdf "), c.options);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    const std::string want = c.dump == 0 ? "" : c.dump == 1 ? monostream(pic, mine) : greystream(pic, mine);
    EXPECT_EQ(bytediff(want, lpt(s, 1)), "") << c.keys << " " << c.options;
    EXPECT_EQ(s.text[0], msgline(c.line, 'L')) << c.keys << " " << c.options;
    EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n") << c.keys << " " << c.options;
    // The crosshair is back on the picture after every answer, and off it while the question waits.
    const bool waiting = std::string(c.keys) == "F9";
    for (auto [x, y] : crosshair(1, 1))
      EXPECT_EQ(s.pixel(x, y), waiting ? pic[y * 640 + x] : crosscolour(pic)) << c.keys << " " << c.options;
  }
}

TEST(Printer, DuringTheDump) {
  // The snap is taken when the dump first looks at the keyboard, before its first band: the message
  // line reads "Printing..." and the crosshair is off the picture.
  const screen pic = busy(43);
  for (const char* keys : {"F9 n", "F9 y", "F2 F9 n"}) {
    const std::string dir = printdir(pic, "1 test.pdf ");
    const session s = run(std::string("F6 \"pic\" Enter ") + keys + " snap:" + dir + "/during", dir);
    ASSERT_EQ(s.status, 0) << keys << ": " << s.err;
    const std::string txt = readfile(dir + "/during.txt"), raw = readfile(dir + "/during.raw");
    ASSERT_EQ(raw.size(), 640u * 350u) << keys;
    EXPECT_EQ(txt.substr(0, 80), msgline("Printing...", keys[1] == '2' ? 'C' : 'L')) << keys;
    for (int y = 15; y <= 335; y++)
      for (int x = 0; x < 640; x++)
        ASSERT_EQ(static_cast<int>(raw[y * 640 + x]), pic[y * 640 + x]) << keys << ": pixel (" << x << ", " << y << ")";
  }
}

TEST(Printer, PortsTwoAndThreeReceiveTheBytesWhilePrinterZeroIsAsked) {
  const screen pic = busy(23);
  struct Case {
    const char* cnf;
    const char* options;
    int printer;  // which lpt file must hold the dump, 0 for none
    const char* line;
  };
  const Case cases[] = {
      {"1 test.pdf ", "", 1, "Line mode"},
      {"2 test.pdf ", "", 2, "Line mode"},
      {"3 test.pdf ", "", 3, "Line mode"},
      {"2 test.pdf ", "--printer-busy", 0, "Printer problem"},
      {"3 test.pdf ", "--printer-busy", 0, "Printer problem"},
      // Printer 1 or 2 that cannot take bytes ends the dump after ten seconds, as printer 0 does.
      {"2 test.pdf ", "--lpt2 /dev/full", 0, "Printer problem"},
      {"3 test.pdf ", "--lpt3 /nonexistent/folder/printer", 0, "Printer problem"},
  };
  for (const Case& c : cases) {
    const session s = run("F6 \"pic\" Enter F9 n", printdir(pic, c.cnf), c.options);
    ASSERT_EQ(s.status, 0) << c.cnf << c.options << ": " << s.err;
    for (int n = 1; n <= 3; n++)
      EXPECT_EQ(bytediff(n == c.printer ? monostream(pic, mine) : "", lpt(s, n)), "")
          << "printer " << n << " with " << c.cnf << c.options;
    EXPECT_EQ(s.text[0], msgline(c.line, 'L')) << c.cnf << c.options;
  }
  // A port's bytes go to the file named for it.
  const std::string dir = printdir(pic, "3 test.pdf ");
  const session s = run("F6 \"pic\" Enter F9 y", dir, "--lpt3 " + dir + "/third");
  EXPECT_EQ(bytediff(greystream(pic, mine), readfile(dir + "/third")), "");
  EXPECT_EQ(lpt(s, 3), "");
}

TEST(Printer, PrinterThatStopsTakingBytes) {
  // Printer 0 whose sink is a device that is always full, or that cannot be opened: the dump gives up
  // and says so, and the program goes on with the next key.
  // The move comes after the ten seconds that the dump waits for the printer.
  for (const char* sink : {"/dev/full", "/nonexistent/folder/printer"}) {
    const session s = run("F6 \"pic\" Enter F9 n wait:20000 Right", printdir(busy(3), "1 test.pdf "),
                          std::string("--lpt1 ") + sink);
    ASSERT_EQ(s.status, 0) << sink << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline("Printer problem", 'L')) << sink;
    EXPECT_EQ(s.state, "row 11\ncolumn 1\nt 10\n") << sink;
  }

  // A printer that stops taking bytes in the middle of a grey dump: the sink may grow to 250,000 bytes
  // only (a file size limit that the runner inherits), so the dump stops there and gives up.
  const screen pic = busy(47);
  const session s = filelimited("F6 \"pic\" Enter F9 y wait:20000 Right", printdir(pic, "1 test.pdf "), 250000);
  EXPECT_EQ(bytediff(greystream(pic, mine).substr(0, 250000), lpt(s, 1)), "");
  EXPECT_EQ(s.text.at(0), msgline("Printer problem", 'L'));
  EXPECT_EQ(s.state, "row 11\ncolumn 1\nt 10\n");
}

TEST(Printer, SinkGivenTwiceIsRefused) {
  // Which of the two was meant is not for the runner to guess: it says so and runs nothing.
  for (const std::string opts : {"--lpt1 a --lpt1 b", "--lpt2=a --lpt2 b", "--lpt3 a --lpt3=a", "--lpt1 a --lpt1 a"}) {
    const std::string dir = printdir(busy(3), "1 test.pdf ");
    const session s = run("F6 \"pic\" Enter F9 n", dir, opts);
    EXPECT_EQ(s.status, 2) << opts;
    const std::string name = opts.substr(0, 6);
    EXPECT_NE(s.err.find(name + " given twice"), std::string::npos) << opts << ": " << s.err;
    EXPECT_TRUE(s.raw.empty()) << opts << ": the program ran";
    EXPECT_EQ(names(dir), (std::set<std::string>{"pic.pcs", "test.pdf", "tintora.cnf"})) << opts;
  }
}

TEST(Printer, PipeWithNoReaderIsAPrinterSwitchedOff) {
  // Nobody reads the pipe: the readiness check finds printer 0 busy at once, whatever the answer,
  // and the program goes on, Esc y included.
  for (const char* keys : {"F9 Esc Right", "F9 n Right", "F9 y Right"}) {
    const std::string dir = printdir(busy(3), "1 test.pdf ");
    const pipeprinter p(dir, false);
    const session s = within(60, std::string("F6 \"pic\" Enter ") + keys, dir, "--lpt1 " + p.path);
    ASSERT_EQ(s.status, 0) << keys << ": " << s.err;
    EXPECT_EQ(s.state, "row 11\ncolumn 1\nt 10\n") << keys;
    EXPECT_EQ(s.text[0], msgline("Printer problem", 'L')) << keys;
  }
  const std::string dir = printdir(busy(3), "1 test.pdf ");
  const pipeprinter p(dir, false);
  const session s = within(60, "F6 \"pic\" Enter F9 n Esc y Right", dir, "--lpt1 " + p.path);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(harness::diff(s.raw, screen(640 * 350, 0)), "") << "the program ended in text mode";
  EXPECT_NE(s.err.find("1 keys left"), std::string::npos) << s.err;

  // On port 3 the readiness check asks printer 0, which is ready; the dump then waits its ten
  // seconds for the pipe of port 3 and says so.
  const std::string third = printdir(busy(3), "3 test.pdf ");
  const pipeprinter q(third, false);
  const session t = within(60, "F6 \"pic\" Enter F9 n wait:20000 Right", third, "--lpt3 " + q.path);
  ASSERT_EQ(t.status, 0) << t.err;
  EXPECT_EQ(t.text[0], msgline("Printer problem", 'L'));
  EXPECT_EQ(t.state, "row 11\ncolumn 1\nt 10\n");
  EXPECT_EQ(lpt(t, 1), "");
}

TEST(Printer, PipeThatIsNeverReadEndsTheDumpAfterTenSeconds) {
  // The pipe takes its one page; then the dump waits its ten seconds, says so, and the next key is
  // read as always.
  const screen pic = busy(37);
  const std::string dir = printdir(pic, "1 test.pdf ");
  pipeprinter p(dir, true);
  const session s = within(60, "F6 \"pic\" Enter F9 y wait:20000 Right", dir, "--lpt1 " + p.path);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text.at(0), msgline("Printer problem", 'L'));
  EXPECT_EQ(s.state, "row 11\ncolumn 1\nt 10\n");
  const std::string got = p.take();
  EXPECT_EQ(got.size(), 4096u);
  EXPECT_EQ(bytediff(greystream(pic, mine).substr(0, got.size()), got), "");
}

TEST(Printer, SlowlyReadPipeGetsTheWholeDump) {
  // Twelve seconds at 100 bytes a second, longer than the dump waits for a printer that takes
  // nothing, then as fast as the bytes come.
  const screen pic = busy(41);
  const std::string dir = printdir(pic, "1 test.pdf ");
  pipeprinter p(dir, true);
  std::atomic<bool> done{false};
  session s;
  std::thread runner([&] {
    s = within(120, "F6 \"pic\" Enter F9 n", dir, "--lpt1 " + p.path);
    done = true;
  });
  std::string got;
  for (int i = 0; i < 12 && !done; i++) {
    got += p.take(100);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  for (;;) {
    const bool over = done;
    const std::string more = p.take();
    got += more;
    if (over && more.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  runner.join();
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text.at(0), msgline("Line mode", 'L'));
  EXPECT_EQ(bytediff(monostream(pic, mine), got), "");
}

TEST(Printer, MissingOrDamagedFilesPrintNothing) {
  const std::string configmsg = "Config file not found, press \"p\" to enter printer port number";
  const std::string invalidcnf = "Invalid config file, press \"p\" to enter printer port number";
  const std::string invalidpdf = "Invalid printer definition file, press \"p\" to enter printer port number";
  const std::string long39 = std::string(35, 'a') + ".pdf", long40 = std::string(36, 'a') + ".pdf";
  struct Case {
    const char* what;
    std::string cnf;  // empty: no configuration file
    std::string pdf;  // test.pdf, empty: none
    const char* answer;
    std::string line;
    bool prints;
  };
  const Case cases[] = {
      {"no configuration file", "", "41 42 43 44", "n", configmsg, false},
      {"no configuration file, grey", "", "41 42 43 44", "y", configmsg, false},
      {"definition file missing", "1 nosuch.pdf ", "41 42 43 44", "n", invalidpdf, false},
      {"stored port -1", "-1 test.pdf ", "41 42 43 44", "n", "Printing...", false},
      {"stored port -1, definition file missing", "-1 nosuch.pdf ", "41 42 43 44", "n", invalidpdf, false},
      {"stored port 0", "0 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"stored port 4", "4 test.pdf ", "41 42 43 44", "y", invalidcnf, false},
      {"no number", "test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"no name", "1 ", "41 42 43 44", "n", invalidcnf, false},
      {"empty configuration file", " ", "41 42 43 44", "n", invalidcnf, false},
      {"name with a slash", "1 ./test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"name of 40 characters", "1 " + long40 + " ", "", "n", invalidcnf, false},
      {"two codes, mono", "1 test.pdf ", "41 42", "n", invalidpdf, false},
      {"three codes, mono", "1 test.pdf ", "41 42 43", "n", "Line mode", true},
      {"three codes, grey", "1 test.pdf ", "41 42 43", "y", invalidpdf, false},
      {"no line end, other white space", "1\ttest.pdf", "41\n42\r\n43\t44", "n", "Line mode", true},
      {"name of 39 characters", "1 " + long39 + " ", "", "n", "Line mode", true},
      // Numbers that an int does not hold are no port, not a port the C library would wrap them to.
      {"port past any number", "99999999999999999999 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"port that wraps to 1", "4294967297 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"port that wraps to 2", "4294967298 test.pdf ", "41 42 43 44", "y", invalidcnf, false},
      {"port that wraps to -1", "-4294967297 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"port past the int", "2147483648 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"port below the int", "-2147483649 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
      {"port at the int's bottom", "-2147483648 test.pdf ", "41 42 43 44", "n", invalidcnf, false},
  };
  const screen pic = busy(29);
  for (const Case& c : cases) {
    const std::string dir = printdir(pic, c.cnf, c.pdf);
    writefile(dir + "/" + long39, "41 42 43 44");
    writefile(dir + "/" + long40, "41 42 43 44");
    const session s = run(std::string("F6 \"pic\" Enter F9 ") + c.answer, dir);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    const std::string want = !c.prints ? "" : *c.answer == 'y' ? greystream(pic, mine) : monostream(pic, mine);
    EXPECT_EQ(bytediff(want, lpt(s, 1)), "") << c.what;
    EXPECT_EQ(lpt(s, 2) + lpt(s, 3), "") << c.what;
    EXPECT_EQ(s.text[0], msgline(c.line, 'L')) << c.what;
    // The crosshair is back in every case.
    for (auto [x, y] : crosshair(1, 1)) EXPECT_EQ(s.pixel(x, y), crosscolour(pic)) << c.what;
  }
}

TEST(Printer, DefinitionCodesAreHexWithOnlyTheirLowByteUsed) {
  const screen pic = busy(31);
  const session s = run("F6 \"pic\" Enter F9 y", printdir(pic, "1 test.pdf ", "  0x1b3 0X18\n4b 15A 99\n"));
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(bytediff(greystream(pic, {0xB3, 0x18, 0x4B, 0x5A}), lpt(s, 1)), "");
  // The configuration file is found whatever the case of its name.
  const std::string dir = printdir(pic, "");
  writefile(dir + "/TINTORA.CNF", "1 test.pdf ");
  const session upper = run("F6 \"pic\" Enter F9 n", dir);
  EXPECT_EQ(bytediff(monostream(pic, mine), lpt(upper, 1)), "");
}

TEST(Printer, CircleModeAndPendingPoint) {
  const screen pic = busy(37);
  const session circle = run("F6 \"pic\" Enter F2 F9 n", printdir(pic, "1 test.pdf "));
  ASSERT_EQ(circle.status, 0) << circle.err;
  EXPECT_EQ(bytediff(monostream(pic, mine), lpt(circle, 1)), "") << "exactly one dump per F9";
  EXPECT_EQ(circle.text[0], msgline("Circle mode", 'C'));
  const session esc = run("F2 F9 Esc");
  EXPECT_EQ(esc.text[0], msgline("Circle mode", 'C'));

  // F9 drops a pending point with its marker: after a move only the crosshair is left, and the next
  // Enter marks a new first point. The keys wait until the dump is over.
  const std::string dir = printdir(screen(640 * 350, 0), "1 test.pdf ");
  const session moved = run("Enter Right F9 n wait:1 Right", dir);
  ASSERT_EQ(moved.status, 0) << moved.err;
  screen want(640 * 350, 0);
  cross(want, 21, 1, 2);
  for (int y = 14; y <= 335; y++)
    for (int x = 0; x < 640; x++)
      ASSERT_EQ(moved.pixel(x, y), want[y * 640 + x]) << "pixel (" << x << ", " << y << ")";
  EXPECT_EQ(run("Enter Right F9 n wait:1 Enter", dir).text[0], msgline("Plot first point at 11 1", 'L'));
}

TEST(Printer, MessagesCoverTheirWidthOfTheMessageLine) {
  // A dot of colour 13 in every cell of the message line from column 13 on (the restore's own message
  // covers the first 13): after F9 the dots of the cells its messages wrote are gone.
  std::string ruler;
  for (int c = 13; c < 79; c++) ruler += rec(8 * c + 3, 6, 13);
  struct Case {
    const char* keys;
    const char* cnf;
    const char* options;
    int width;
  };
  const Case cases[] = {
      {"F9 n", "1 test.pdf ", "", 70},
      {"F9 y", "1 test.pdf ", "", 70},
      {"F9 Esc", "1 test.pdf ", "", 70},
      {"F9 n", "1 test.pdf ", "--printer-busy", 70},
      {"F9 n", "", "", 70},
      {"F9 n", "1 nosuch.pdf ", "", 71},
      {"F9 n", "9 test.pdf ", "", 70},
      {"F2 F9 n", "1 test.pdf ", "", 70},
  };
  for (const Case& c : cases) {
    const std::string dir = printdir(screen(640 * 350, 0), c.cnf);
    writefile(dir + "/ruler.pcs", ruler + picend);
    const std::string keys(c.keys);
    const std::string mode = keys.rfind("F2 ", 0) == 0 ? "F2 " : "";
    const session s = run(mode + "F6 \"ruler\" Enter " + keys.substr(mode.size()), dir, c.options);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    int width = 13;
    while (width < 79 && s.pixel(8 * width + 3, 6) != 13) width++;
    EXPECT_EQ(width, c.width) << c.keys << " " << c.cnf << c.options;
    for (int col = width; col < 79; col++) EXPECT_EQ(s.pixel(8 * col + 3, 6), 13) << c.keys << " cell " << col;
  }
}

// The dumps called directly on a screen set up here, for pictures that F9 cannot leave: F9 writes its
// messages over pixel (0, 0) before the dump reads the background there.
class DumpBackground : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshdir();
    saved = pc::lptpath;
    pc::reset();
    // The configuration and the definition on a disk in memory; the printers write into dir.
    pc::disk = pc::drive::memory;
    pc::memoryfiles = {{"tintora.cnf", asbytes("1 test.pdf ")}, {"test.pdf", asbytes("41 42 43 44")}};
    pc::lptpath = {dir + "/one", dir + "/two", dir + "/three"};
    tintora::setmode(16);
  }
  void TearDown() override {
    pc::closeprinters();
    pc::lptpath = saved;
    pc::disk = pc::drive::host;
    pc::memoryfiles.clear();
    pc::reset();
  }
  static std::vector<std::uint8_t> asbytes(const std::string& s) { return {s.begin(), s.end()}; }
  // Puts a picture on the screen: pixel (0, 0) and rows 15-335.
  static screen paint(int corner, std::uint32_t seed) {
    tintora::setmode(16);
    screen pic = busy(seed);
    pic[0] = static_cast<std::uint8_t>(corner);
    for (int y = 0; y < 350; y++)
      for (int x = 0; x < 640; x++)
        if (pic[y * 640 + x]) tintora::quickplot(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), pic[y * 640 + x]);
    return pic;
  }
  std::string output() {
    pc::closeprinters();
    return readfile(dir + "/one");
  }
  std::string dir;
  std::array<std::string, 3> saved;
};

TEST_F(DumpBackground, PixelsOfTheCornerColourPrintBlank) {
  for (int corner : {1, 7, 15}) {
    const screen pic = paint(corner, 41u + static_cast<std::uint32_t>(corner));
    const int result = tintora::printscr();
    EXPECT_GE(result, 0) << "a dump that ran answers the status of its form feed, corner colour " << corner;
    EXPECT_LE(result, 255) << "corner colour " << corner;
    const std::string mono = output();
    EXPECT_EQ(bytediff(monostream(pic, mine), mono), "") << "monochrome, corner colour " << corner;
    std::remove((dir + "/one").c_str());
    tintora::printclr();
    EXPECT_EQ(bytediff(greystream(pic, mine), output()), "") << "grey, corner colour " << corner;
    std::remove((dir + "/one").c_str());
  }
}

TEST_F(DumpBackground, BlueCornerBlanksBlueAndBlackInTheGreyDump) {
  // Blue at (0, 0): blue pixels are background and black ones have no colour bit, so both print blank;
  // cyan beside them gives its blue and green dots, light red its red and intensity dots.
  screen pic(640 * 350, 0);
  pic[0] = 1;
  pic[15 * 640 + 639] = 1;
  pic[15 * 640 + 638] = 3;
  pic[15 * 640 + 637] = 12;
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++)
      if (pic[y * 640 + x]) tintora::quickplot(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), pic[y * 640 + x]);
  tintora::printclr();
  const std::string out = output();
  ASSERT_EQ(out.size(), 257536u);
  EXPECT_EQ(bytediff(bytes({0x40, 0, 0x20, 0}), out.substr(15 + 324, 4)), "");
  EXPECT_EQ(bytediff(bytes({0, 0x40, 0, 0x20}), out.substr(15 + 1609 + 324, 4)), "");
  EXPECT_EQ(bytediff(greystream(pic, mine), out), "");
}

TEST(PrinterPort, StatusIsTheBusyBitOfPrinterZeroOnly) {
  pc::reset();
  EXPECT_EQ(tintora::status(), 0x80);
  pc::printerbusy = true;
  EXPECT_EQ(tintora::status(), 0x00);
  pc::reset();
}

namespace {

// What the printers reported as each printout ended, and the test's next step between printouts.
std::vector<std::string> printouts;
void heardprintout(int printer, const char* where, long bytes) {
  printouts.push_back(std::to_string(printer) + " " + where + " " + std::to_string(bytes));
}
const pc::listener reports = [] {
  pc::listener l;
  l.printout = heardprintout;
  return l;
}();
std::string folder;
int waits = 0;

}  // namespace

// Each printout opens the printer's file afresh: the first dump's file moved away keeps that dump
// alone, and the second is a new lpt1.prn; each printout is reported with where it went and its size.
TEST(Printer, EachPrintoutOpensItsFileAfreshAndSaysWhereItWent) {
  folder = freshdir();
  writefile(folder + "/tintora.cnf", "1 test.pdf ");
  writefile(folder + "/test.pdf", "41 42 43 44\n");
  std::array<char, 4096> here{};
  ASSERT_NE(getcwd(here.data(), here.size()), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  pc::reset();
  journal::poweron();  // the program as it starts, whatever a test before left
  pc::lptpath[0] = folder + "/lpt1.prn";
  printouts.clear();
  waits = 0;
  pc::listen(reports);
  keys({' ', 0, 67, 'n'});
  source = [] {
    if (++waits != 1) return;  // the first wait for a key comes after the first dump
    std::rename((folder + "/lpt1.prn").c_str(), (folder + "/moved.prn").c_str());
    keys({0, 67, 'n'});
  };
  const bool ended = tillnokeys(tintora::main);
  source = nullptr;
  pc::unlisten(reports);
  pc::closeprinters();
  pc::lptpath[0] = "lpt1.prn";
  ASSERT_EQ(chdir(here.data()), 0);
  ASSERT_TRUE(ended);
  const std::string dump = monostream(screen(640 * 350, 0), mine);
  EXPECT_EQ(bytediff(dump, readfile(folder + "/moved.prn")), "");
  EXPECT_EQ(bytediff(dump, readfile(folder + "/lpt1.prn")), "");
  const std::string line = "0 " + folder + "/lpt1.prn 32576";
  EXPECT_EQ(printouts, (std::vector<std::string>{line, line}));
}
