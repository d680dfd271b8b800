// Picture files through the keys a user presses: F5 saves the picture area to NAME.pcs, F6 clears the
// screen and draws a picture file back. Files are compared to the byte, screens to the pixel.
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

TEST(PictureFile, EmptyScreenSavesAsTerminatorAndLoadsAsClearedScreen) {
  const session saved = run("F5 \"empty\" Enter");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(bytediff(bytes({0xE8, 0x03, 0xE8, 0x03, 0x00}), readfile(saved.dir + "/empty.pcs")), "");
  EXPECT_EQ(saved.text[0], msgline("File saved", 'L'));
  EXPECT_EQ(saved.text[24], linelegend);
  EXPECT_EQ(saved.pixel(sx(1), sy(1)), 2) << "the crosshair is back after the save";

  // A line first, then the empty picture over it: everything but the frame is black again.
  const session loaded = run("Enter Right Enter 4 Enter F6 \"empty\" Enter", saved.dir);
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_EQ(loaded.text[0], msgline("File restored", 'L'));
  EXPECT_EQ(loaded.text[24], linelegend);
  screen want(640 * 350, 0);
  cross(want, 11, 1, 2);
  EXPECT_EQ(rowsdiff(want, loaded.raw, 14, 335), "");
}

TEST(PictureFile, DrawnLinesAreStoredRowByRowWithoutTheCrosshair) {
  // A horizontal line from plane (1, 1) to (11, 1) in colour 4, then a vertical one on to (11, 11) in
  // colour 12; the crosshair ends on the top of the second line and must not reach the file.
  const session s = run("Enter Right Enter 4 Enter Enter Up Enter \"12\" Enter F5 \"lines\" Enter");
  ASSERT_EQ(s.status, 0) << s.err;
  screen pic(640 * 350, 0);
  for (int x = 1; x <= 10; x++) pic[sy(1) * 640 + sx(x)] = 4;
  for (int y = 1; y <= 11; y++) pic[sy(y) * 640 + sx(11)] = 12;
  const std::string file = readfile(s.dir + "/lines.pcs");
  EXPECT_EQ(bytediff(pcsof(pic), file), "");
  // The first records spelled out: the top of the vertical line, rows 168 and up.
  EXPECT_EQ(bytediff(rec(330, 168, 12) + rec(330, 169, 12), file.substr(0, 10)), "");
}

TEST(PictureFile, LoadThenSaveGivesRecordsInRowMajorOrder) {
  std::string batch2500, batch2500sorted;
  for (int i = 0; i < 2500; i++) batch2500 += rec(i % 640, 30 + i / 640, 1 + i % 15);
  batch2500sorted = batch2500;
  std::string end999, end1000;  // terminator as the last record of the first batch, and the first of the next
  for (int i = 0; i < 999; i++) end999 += rec(i % 640, 40 + i / 640, 9);
  for (int i = 0; i < 1000; i++) end1000 += rec(i % 640, 40 + i / 640, 9);
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"one pixel of colour 4 at (10, 20)", rec(10, 20, 4) + picend,
       bytes({0x0A, 0x00, 0x14, 0x00, 0x04, 0xE8, 0x03, 0xE8, 0x03, 0x00})},
      {"rows 14 and 336 are not saved, rows 15 and 335 and both edge columns are",
       rec(5, 14, 9) + rec(6, 336, 9) + rec(0, 15, 1) + rec(639, 15, 2) + rec(0, 335, 3) + rec(639, 335, 15) + picend,
       rec(0, 15, 1) + rec(639, 15, 2) + rec(0, 335, 3) + rec(639, 335, 15) + picend},
      {"records out of order come back sorted", rec(639, 335, 15) + rec(10, 20, 4) + rec(0, 15, 1) + picend,
       rec(0, 15, 1) + rec(10, 20, 4) + rec(639, 335, 15) + picend},
      {"a record of colour 0 draws black", rec(100, 100, 6) + rec(101, 100, 6) + rec(100, 100, 0) + picend,
       rec(101, 100, 6) + picend},
      {"a later record over the same pixel wins", rec(30, 30, 3) + rec(30, 30, 12) + picend, rec(30, 30, 12) + picend},
      {"x of 1000 ends the picture whatever y and z are", rec(50, 50, 2) + rec(1000, 7, 3) + rec(60, 60, 5) + picend,
       rec(50, 50, 2) + picend},
      {"bytes after the terminator are not read", rec(50, 50, 2) + picend + rec(70, 70, 7) + "\x01\x02\x03",
       rec(50, 50, 2) + picend},
      {"records that would land off the screen are skipped",
       rec(700, 100, 5) + rec(-8, 100, 9) + rec(20, 400, 3) + rec(-1, 200, 4) + rec(100, -1, 4) + picend, picend},
      {"2,500 records run over three batches", batch2500 + picend, batch2500sorted + picend},
      {"terminator ends the first batch", end999 + picend + rec(5, 300, 5), end999 + picend},
      {"terminator starts the second batch", end1000 + picend + rec(5, 300, 5), end1000 + picend},
  };
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/in.pcs", c.in);
    const session s = run("F6 \"in\" Enter F5 \"out\" Enter", dir);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline("File saved", 'L')) << c.what;
    EXPECT_EQ(bytediff(c.out, readfile(dir + "/out.pcs")), "") << c.what;
  }
}

TEST(PictureFile, BusyPictureSurvivesSaveAndLoadPixelForPixel) {
  struct Case {
    const char* what;
    screen pic;
    std::size_t size;  // 0: not known in advance
  };
  const Case cases[] = {
      {"random colours with black among them", busy(7, false), 0},
      {"every pixel of the save area coloured", busy(11, true), 1027205},
  };
  for (const Case& c : cases) {
    const std::string file = pcsof(c.pic);
    if (c.size) {
      ASSERT_EQ(file.size(), c.size) << c.what;
    }
    const std::string dir = freshdir();
    writefile(dir + "/busy.pcs", file);
    // The last F5 leaves the program at its name prompt with the crosshair taken down.
    const session first = run("F6 \"busy\" Enter F5 \"copy\" Enter F5", dir);
    ASSERT_EQ(first.status, 0) << c.what << ": " << first.err;
    EXPECT_EQ(rowsdiff(c.pic, first.raw, 15, 335), "") << c.what << ": the loaded picture";
    EXPECT_EQ(bytediff(file, readfile(dir + "/copy.pcs")), "") << c.what << ": the saved copy";

    const std::string other = freshdir();
    writefile(other + "/copy.pcs", readfile(dir + "/copy.pcs"));
    const session second = run("F6 \"copy\" Enter F5", other);
    ASSERT_EQ(second.status, 0) << c.what << ": " << second.err;
    EXPECT_EQ(rowsdiff(c.pic, second.raw, 15, 335), "") << c.what << ": the copy loaded in a new session";
  }
}

TEST(PictureFile, NameIsLettersAndDigitsCutAfterEight) {
  struct Case {
    const char* keys;
    const char* file;
  };
  const Case cases[] = {
      {"\"abcdefghij\" Enter", "abcdefgh.pcs"},
      {"\"pic.1\" Enter", "pic1.pcs"},
      {"\"a-b c_d!/\" Enter", "abcd.pcs"},
      {"\"MyPic\" Enter", "MyPic.pcs"},
      {"\"abcx\" Backspace \"d\" Enter", "abcd.pcs"},
      {"Enter \"q\" Enter", "q.pcs"},
      {"\"x\" Up Enter", "xH.pcs"},
      {"\"abcdefghijklmno\"", "abcdefgh.pcs"},  // the fifteenth letter ends the name without Enter
      {"\"12345678x\" Enter", "12345678.pcs"},
      {"\"x\" F7 F10 Enter", "xAD.pcs"},  // an extended key's second code is judged as a typed key
  };
  for (const Case& c : cases) {
    const session s = run(std::string("F5 ") + c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(names(s.dir), std::set<std::string>{c.file}) << c.keys;
    EXPECT_EQ(s.text[0], msgline("File saved", 'L')) << c.keys;
  }

  // The restore builds the name the same way.
  const std::string dir = freshdir();
  writefile(dir + "/abcdefgh.pcs", rec(10, 20, 4) + picend);
  const session s = run("F6 \"abcdefghij\" Enter F5", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.pixel(10, 20), 4);
}

TEST(PictureFile, ExistingFileIsFoundWhateverItsCase) {
  const std::string dir = freshdir();
  writefile(dir + "/CASTLE.PCS", rec(10, 20, 4) + picend);
  // The snap after the load shows the picture; then the save of the same name replaces that file.
  const session s = run("F6 \"castle\" Enter snap:" + dir + "/loaded Enter Right Enter 9 Enter F5 \"castle\" Enter",
                        dir);
  ASSERT_EQ(s.status, 0) << s.err;
  const snap loaded = readsnap(dir + "/loaded");
  EXPECT_EQ(loaded.text.at(0), msgline("File restored", 'L'));
  EXPECT_EQ(loaded.raw.at(20 * 640 + 10), 4);
  EXPECT_EQ(names(dir), (std::set<std::string>{"CASTLE.PCS", "CASTLE.PCS.bak", "loaded.png", "loaded.raw",
                                               "loaded.state", "loaded.txt"}));
  EXPECT_EQ(bytediff(rec(10, 20, 4) + picend, readfile(dir + "/CASTLE.PCS.bak")), "") << "the replaced file";
  screen pic(640 * 350, 0);
  pic[20 * 640 + 10] = 4;
  for (int x = 1; x <= 10; x++) pic[sy(1) * 640 + sx(x)] = 9;
  EXPECT_EQ(bytediff(pcsof(pic), readfile(dir + "/CASTLE.PCS")), "");
}

TEST(PictureFile, NamesSavedInTheSessionAreFoundWhateverTheirCase) {
  // The snaps go to a folder of their own, so that only the saves change the picture folder.
  const std::string dir = freshdir(), snaps = freshdir();
  writefile(dir + "/CASTLE.PCS", rec(10, 20, 4) + picend);
  const session s = run("F5 \"first\" Enter F5 \"mixed\" Enter F6 \"MIXED\" Enter snap:" + snaps +
                            "/mixed F6 \"castle\" Enter snap:" + snaps + "/castle F5 \"castle\" Enter",
                        dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(readsnap(snaps + "/mixed").text.at(0), msgline("File restored", 'L'));
  const snap castle = readsnap(snaps + "/castle");
  EXPECT_EQ(castle.text.at(0), msgline("File restored", 'L'));
  EXPECT_EQ(castle.raw.at(20 * 640 + 10), 4);
  EXPECT_EQ(names(dir), (std::set<std::string>{"CASTLE.PCS", "CASTLE.PCS.bak", "first.pcs", "mixed.pcs"}));
}

TEST(PictureFile, PromptsAndMessages) {
  struct Case {
    const char* keys;
    const char* line;
    char letter;
  };
  const Case cases[] = {
      {"F5", "Enter filename to be saved ", 'L'},
      {"F5 \"ab.c\"", "Enter filename to be saved abc", 'L'},
      {"F5 Esc", "Cancelled", 'L'},
      {"F5 \"done\" Enter", "File saved", 'L'},
      {"F6", "Enter filename to be restored ", 'L'},
      {"F6 \"ab\"", "Enter filename to be restored ab", 'L'},
      {"F6 Esc", "Cancelled", 'L'},
      {"F6 \"nosuch\" Enter", "File not found", 'L'},
      {"F2 F5 \"done\" Enter", "File saved", 'C'},
      {"F2 F6 Esc", "Cancelled", 'C'},
      {"F2 F6 \"nosuch\" Enter", "File not found", 'C'},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.line, c.letter)) << c.keys;
    EXPECT_EQ(s.text[24], c.letter == 'L' ? linelegend : circlelegend) << c.keys;
  }
  // A cancelled save writes no file.
  EXPECT_EQ(names(run("F5 \"abc\" Esc").dir), std::set<std::string>{});
}

TEST(PictureFile, CancelledOrMissingRestoreKeepsThePicture) {
  // A line in colour 4 from plane (1, 1) to (11, 1), then a restore that does not happen; the last F5
  // takes the crosshair down so that the picture alone is left.
  screen pic(640 * 350, 0);
  for (int x = 1; x <= 10; x++) pic[sy(1) * 640 + sx(x)] = 4;
  for (const char* keys : {"F6 Esc", "F6 \"nosuch\" Enter", "F2 F6 \"nosuch\" Enter"}) {
    const std::string dir = freshdir();
    const session s = run(std::string("Enter Right Enter 4 Enter ") + keys + " snap:" + dir + "/after F5", dir);
    ASSERT_EQ(s.status, 0) << keys << ": " << s.err;
    EXPECT_EQ(rowsdiff(pic, s.raw, 14, 335), "") << keys;
    // The crosshair stands at plane (11, 1) again, over the line's end.
    const snap after = readsnap(dir + "/after");
    for (auto [x, y] : crosshair(11, 1)) EXPECT_EQ(after.raw.at(y * 640 + x), 2) << keys << " at " << x << ", " << y;
  }
}

TEST(PictureFile, RestoredPictureIsWhatTheCrosshairSavesAndRestores) {
  // The line runs under the crosshair's left arm; after loading an empty picture and moving on, the
  // line must not come back from the crosshair's saved colours.
  const std::string dir = freshdir();
  writefile(dir + "/empty.pcs", picend);
  const session s = run("Enter Right Enter 4 Enter F6 \"empty\" Enter Right F5", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(rowsdiff(screen(640 * 350, 0), s.raw, 14, 335), "");
}

TEST(PictureFile, SaveOrLoadDropsThePendingPoint) {
  // A first point at plane (1, 1), the crosshair moved to (11, 1), then the command; the marker must be
  // gone in the snap and the next Enter marks a new first point.
  for (const char* command : {"Enter Right F5 \"p\" Enter", "Enter Right F5 Esc", "Enter Right F6 \"nosuch\" Enter",
                              "Enter Right F6 Esc", "F2 Enter Right F5 \"p\" Enter F2", "F2 Enter Right F6 Esc F2"}) {
    const std::string dir = freshdir();
    const session s = run(std::string(command) + " snap:" + dir + "/after Enter", dir);
    ASSERT_EQ(s.status, 0) << command << ": " << s.err;
    const snap after = readsnap(dir + "/after");
    screen want(640 * 350, 0);
    cross(want, 11, 1, 2);
    EXPECT_EQ(rowsdiff(want, after.raw, 14, 335), "") << command;
    EXPECT_EQ(s.text[0], msgline("Plot first point at 11 1", 'L')) << command;
  }
  // No marker reaches the file either.
  const session s = run("Enter Right F5 \"p\" Enter");
  EXPECT_EQ(bytediff(picend, readfile(s.dir + "/p.pcs")), "");
}

TEST(PictureFile, DirectoryOfTheNameIsNoPictureFile) {
  // pic.pcs is a directory: there is no picture file to restore, and the line drawn stays.
  const std::string dir = freshdir();
  ASSERT_EQ(mkdir((dir + "/pic.pcs").c_str(), 0755), 0);
  const session s = run("Enter Right Enter 4 Enter F6 \"pic\" Enter snap:" + dir + "/after F5", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline("File not found", 'L'));
  screen pic(640 * 350, 0);
  for (int x = 1; x <= 10; x++) pic[sy(1) * 640 + sx(x)] = 4;
  EXPECT_EQ(rowsdiff(pic, s.raw, 14, 335), "");
}

TEST(PictureFile, PromptsStartWithAnEmptyName) {
  // Each prompt empties the name left by the one before, so Enter alone is not taken.
  struct Case {
    const char* keys;
    const char* line;
  };
  const Case cases[] = {
      {"F6 \"abc\" Enter F5 Enter", "Enter filename to be saved "},
      {"F5 \"abc\" Enter F6 Enter", "Enter filename to be restored "},
      {"F5 \"abc\" Enter F5 Enter", "Enter filename to be saved "},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.line, 'L')) << c.keys;
  }
}

TEST(PictureFile, CrosshairColourFollowsTheRestoredPicture) {
  // Green under the crosshair's centre: after the restore the crosshair is red.
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", rec(sx(1), sy(1), 2) + picend);
  const session s = run("F6 \"pic\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  for (auto [x, y] : crosshair(1, 1)) EXPECT_EQ(s.pixel(x, y), 4) << x << ", " << y;
}

TEST(PictureFile, RestoreInCircleModeDrawsTheCircleFrame) {
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", rec(10, 20, 4) + picend);
  const session s = run("F2 F6 \"pic\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text[0], msgline("File restored", 'C'));
  EXPECT_EQ(s.text[24], circlelegend);
  EXPECT_EQ(s.pixel(10, 20), 4);
  EXPECT_EQ(s.pixel(sx(1), sy(1)), 2);
}

TEST(PictureFile, LegendIsDrawnOverRecordsInTheLegendRows) {
  // Records over the whole of pixel row 340 in colour 1, a colour the legend does not use.
  std::string in;
  for (int x = 0; x < 640; x++) in += rec(x, 340, 1);
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", in + picend);
  const session s = run("F6 \"pic\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  for (int x = 0; x < 640; x++) ASSERT_NE(s.pixel(x, 340), 1) << "pixel (" << x << ", 340) is not legend";
}

TEST(PictureFile, FailedSaveKeepsTheOldFile) {
  // Every write fails past 300,000 bytes, which the screen outputs of the runner stay within and the
  // file of a busy picture does not.
  const std::string old = rec(1, 20, 3) + picend;
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", old);
  writefile(dir + "/busy.pcs", pcsof(busy(61)));
  const session s = filelimited("F6 \"busy\" Enter F5 \"pic\" Enter", dir, 300000);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text[0], msgline("Can't write pic.pcs", 'L'));
  EXPECT_EQ(bytediff(old, readfile(dir + "/pic.pcs")), "");
  EXPECT_EQ(names(dir), (std::set<std::string>{"busy.pcs", "pic.pcs"})) << "the temporary file is left behind";

  // A folder of the name cannot be replaced by a file.
  const std::string folder = freshdir();
  ASSERT_EQ(mkdir((folder + "/pic.pcs").c_str(), 0755), 0);
  const session f = run("Enter Right Enter 4 Enter F5 \"pic\" Enter", folder);
  EXPECT_EQ(f.text[0], msgline("Can't open pic.pcs", 'L'));
  EXPECT_EQ(names(folder), std::set<std::string>{"pic.pcs"});
  EXPECT_EQ(names(folder + "/pic.pcs"), std::set<std::string>{});
}

TEST(PictureFile, ShortOrDamagedFileDrawsWhatItHolds) {
  // Records of noise, some on the screen and some off it, never x = 1000, and the file ends two bytes
  // into a record.
  std::string noise;
  std::uint32_t r = 99;
  auto next = [&r] { return r = r * 1103515245u + 12345u, static_cast<int>(r >> 16); };
  for (int i = 0; i < 3001; i++) noise += rec(next() % 760 - 60, next() % 400 - 25, next() & 0xFF);
  noise += "\x11\x22";
  struct Case {
    const char* what;
    std::string in;
  };
  const Case cases[] = {
      {"no bytes at all", ""},
      {"one byte", "\xE8"},
      {"two records and part of a third", rec(10, 20, 4) + rec(639, 335, 15) + bytes({0xE8, 0x03, 0xE8})},
      {"two records and no terminator", rec(10, 20, 4) + rec(639, 335, 15)},
      {"noise", noise},
  };
  for (const Case& c : cases) {
    screen want(640 * 350, 0);
    for (std::size_t at = 0; at + 5 <= c.in.size(); at += 5) {
      const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(c.in[at + k]); };
      const int x = static_cast<std::int16_t>(b(0) | b(1) << 8), y = static_cast<std::int16_t>(b(2) | b(3) << 8);
      if (x >= 0 && x < 640 && y >= 0 && y < 350) want[y * 640 + x] = b(4) & 15;
    }
    const std::string dir = freshdir();
    writefile(dir + "/short.pcs", c.in);
    const session s = run("F6 \"short\" Enter snap:" + dir + "/after F5", dir);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline("File short.pcs ends before its end record", 'L'))
        << c.what;
    EXPECT_EQ(rowsdiff(want, s.raw, 15, 335), "") << c.what;
  }
}
