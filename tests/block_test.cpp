// Block files through the keys a user presses: the cut of F7 writes NAME.cat from the block under the
// box, the paste of F8 draws NAME.cat centred where the box stands. Files are compared to the byte,
// screens to the pixel.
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

// What a paste of the block file at (x1, y1) must make of the screen.
void pasteinto(screen& pic, const std::string& file, int x1, int y1) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(file[k]); };
  const int a = static_cast<std::int16_t>(b(0) | b(1) << 8), v = a * 3 / 4;
  for (std::size_t at = 2; at + 5 <= file.size(); at += 5) {
    const int x = static_cast<std::int16_t>(b(at) | b(at + 1) << 8);
    const int y = static_cast<std::int16_t>(b(at + 2) | b(at + 3) << 8);
    if (x == 1000) break;
    const int px = x1 - a + x, py = y1 + v - y;
    if (onscreen(px, py)) pic[py * 640 + px] = b(at + 4) & 15;
  }
}

// A picture whose every pixel of rows 15-335 is coloured by its place, so that any shift shows.
screen patterned() {
  screen pic(640 * 350, 0);
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++) pic[y * 640 + x] = static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 15);
  return pic;
}

}  // namespace

TEST(BlockFile, EmptyBlocksAreHeaderAndTerminator) {
  struct Case {
    const char* sizing;
    std::string file;
  };
  const Case cases[] = {
      {"", bytes({0x05, 0x00, 0xE8, 0x03, 0xE8, 0x03, 0xE8, 0x03})},
      {"Right", bytes({0x0F, 0x00, 0xE8, 0x03, 0xE8, 0x03, 0xE8, 0x03})},  // speed 10 grows it to 15
  };
  for (const Case& c : cases) {
    const session s = run(std::string("F7 Enter ") + c.sizing + " Enter \"empty\" Enter");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(bytediff(c.file, readfile(s.dir + "/empty.cat")), "") << c.sizing;
    EXPECT_EQ(s.text[0], msgline("Block saved", 'L'));
    EXPECT_EQ(s.text[24], linelegend);
  }
  // Pasting the empty block draws nothing.
  const std::string dir = freshdir();
  writefile(dir + "/empty.cat", cases[0].file);
  const session s = run("F8 Enter \"empty\" Enter F5", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(rowsdiff(screen(640 * 350, 0), s.raw, 14, 335), "");
  const session m = run("F8 Enter \"empty\" Enter", dir);
  EXPECT_EQ(m.text[0], msgline("Block restored", 'L'));
}

TEST(BlockFile, OnePixelGivesTheRecordOfItsOffsets) {
  // Colour 12 one column right of the left edge and two rows above the bottom row of the block of
  // half-size 5 centred at (100, 100): columns 95-104, bottom row 103.
  screen pic(640 * 350, 0);
  pic[101 * 640 + 96] = 12;
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", pcsof(pic));
  const session s = run("F6 \"pic\" Enter " + boxat("F7", 320, 100, 100) + " Enter Enter \"one\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(bytediff(bytes({0x05, 0x00, 0x01, 0x00, 0x02, 0x00, 0x0C, 0xE8, 0x03, 0xE8, 0x03, 0xE8, 0x03}),
                     readfile(dir + "/one.cat")),
            "");
}

TEST(BlockFile, CutCoversTheBlockOfItsHalfSize) {
  // On a picture coloured everywhere, each cut holds exactly the pixels of its block.
  struct Case {
    int x, y;            // centre
    const char* sizing;  // keys of the sizing stage, at speed 1
    int a;               // the half-size they give
  };
  const Case cases[] = {
      {100, 100, "", 5},
      {100, 100, "Right", 6},
      {100, 100, "Right Right", 7},
      {200, 150, "s \"20\" Enter Right", 25},
      {320, 184, "s \"100\" Enter Right s \"51\" Enter Right", 156},  // the largest the cut can size
  };
  const screen pic = patterned();
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/pic.pcs", pcsof(pic));
    const session s =
        run("F6 \"pic\" Enter " + boxat("F7", 320, c.x, c.y) + " Enter " + c.sizing + " Enter \"cut\" Enter", dir);
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.text[0], msgline("Block saved", 'L')) << "half-size " << c.a;
    const std::string file = readfile(dir + "/cut.cat");
    EXPECT_EQ(bytediff(catof(pic, c.x, c.y, c.a), file), "") << "half-size " << c.a;
    EXPECT_EQ(file.size(), 8u + 5u * (2 * c.a) * (c.a * 3 / 2)) << "half-size " << c.a;
  }
  // Half-size 5 at (100, 100) spelled out: columns 95-104, rows 97-103, first and last records.
  const std::string file = catof(pic, 100, 100, 5);
  EXPECT_EQ(bytediff(rec(0, 0, pic[103 * 640 + 95]), file.substr(2, 5)), "");
  EXPECT_EQ(bytediff(rec(9, 6, pic[97 * 640 + 104]), file.substr(2 + 69 * 5, 5)), "");
}

TEST(BlockFile, PasteDrawsColouredRecordsAroundTheCentre) {
  // A block of all 70 places of half-size 5 in colours 1-15, and a checkerboard of it with black holes.
  std::string full = le16(5), holes = le16(5);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 10; x++) {
      full += rec(x, y, 1 + (x + 10 * y) % 15);
      if ((x + y) % 2) holes += rec(x, y, 1 + (x + 10 * y) % 15);
    }
  full += blockend;
  holes += blockend;
  struct Case {
    const char* what;
    std::string block;
    int x, y;
    screen under;
  };
  const Case cases[] = {
      {"full block at (300, 200)", full, 300, 200, screen(640 * 350, 0)},
      {"full block at (100, 100)", full, 100, 100, screen(640 * 350, 0)},
      {"black places keep the picture", holes, 300, 200, busy(3, true)},
      {"the header alone decides the place: records beyond 10 x 7",
       le16(5) + rec(20, 9, 4) + rec(-3, -2, 6) + rec(0, 0, 13) + blockend, 300, 200, screen(640 * 350, 0)},
      {"records that would land off the screen are skipped",
       le16(5) + rec(20, 0, 4) + rec(-103, 0, 6) + rec(0, 50, 9) + rec(3, 3, 13) + blockend, 626, 300, busy(5, false)},
      {"records that would wrap to the row above are skipped", le16(5) + rec(-103, 2, 6) + rec(1, 1, 2) + blockend,
       100, 100, screen(640 * 350, 0)},
      {"x of 1000 ends the block", le16(5) + rec(1, 1, 2) + rec(1000, 0, 0) + rec(2, 2, 3) + blockend, 300, 200,
       screen(640 * 350, 0)},
      {"the sixth terminator byte is not needed", le16(5) + rec(1, 1, 2) + blockend.substr(0, 5), 300, 200,
       screen(640 * 350, 0)},
      {"half-size 0 in the header", le16(0) + rec(0, 0, 4) + rec(3, 2, 5) + blockend, 300, 200, screen(640 * 350, 0)},
      {"half-size -5 in the header", le16(-5) + rec(0, 0, 4) + rec(1, 2, 5) + blockend, 300, 200,
       screen(640 * 350, 0)},
  };
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/pic.pcs", pcsof(c.under));
    writefile(dir + "/blk.cat", c.block);
    const session s =
        run("F6 \"pic\" Enter " + boxat("F8", 320, c.x, c.y) + " Enter \"blk\" Enter snap:" + dir + "/after F5", dir);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    screen want = c.under;
    pasteinto(want, c.block, c.x, c.y);
    EXPECT_EQ(rowsdiff(want, s.raw, 15, 335), "") << c.what;
    EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline("Block restored", 'L')) << c.what;
  }
  // The full block at (300, 200) covers columns 295-304 and rows 197-203.
  screen want(640 * 350, 0);
  pasteinto(want, full, 300, 200);
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++)
      EXPECT_EQ(want[y * 640 + x] != 0, x >= 295 && x <= 304 && y >= 197 && y <= 203) << x << ", " << y;
}

TEST(BlockFile, FitTestAtTheScreenEdges) {
  struct Case {
    int a, x, y;
    bool fits;
  };
  const Case cases[] = {
      {5, 6, 32, true},     {5, 5, 100, false},  {5, 626, 335, true},  {5, 627, 200, false},
      {5, 100, 31, false},  {5, 100, 336, false}, {5, 6, 335, true},   {5, 626, 32, true},
      {25, 26, 52, true},   {25, 25, 100, false}, {25, 606, 315, true}, {25, 607, 200, false},
      {25, 100, 51, false}, {25, 100, 316, false},
  };
  for (const Case& c : cases) {
    // A block with a pixel in each corner.
    const int w = 2 * c.a, h = c.a * 3 / 2;
    const std::string block = le16(c.a) + rec(0, 0, 4) + rec(w - 1, 0, 5) + rec(0, h - 1, 6) + rec(w - 1, h - 1, 9) +
                              blockend;
    const std::string dir = freshdir();
    writefile(dir + "/blk.cat", block);
    const session s = run(boxat("F8", 320, c.x, c.y) + " Enter \"blk\" Enter snap:" + dir + "/after F5", dir);
    ASSERT_EQ(s.status, 0) << s.err;
    const std::string where = "half-size " + std::to_string(c.a) + " at (" + std::to_string(c.x) + ", " +
                              std::to_string(c.y) + ")";
    screen want(640 * 350, 0);
    if (c.fits) pasteinto(want, block, c.x, c.y);
    EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline(c.fits ? "Block restored" : "Block too big to fit there", 'L'))
        << where;
    EXPECT_EQ(rowsdiff(want, s.raw, 14, 335), "") << where;
  }
}

TEST(BlockFile, PastePromptOffersThePreviousName) {
  // blk.cat holds one pixel of colour 12 at offset (1, 2), as a cut of pic.pcs at the box's start,
  // centre (320, 175), makes it. Each paste moves the box once to the right, to centre (330, 175), so
  // the pixel lands on (326, 176).
  struct Case {
    const char* what;
    const char* keys;
    const char* line;  // message after the paste
    bool drawn;
  };
  const Case cases[] = {
      {"the cut's name", "F6 \"pic\" Enter F7 Enter Enter \"blk\" Enter F8 Right Enter Enter", "Block restored", true},
      {"the load's name", "F6 \"blk\" Enter F8 Right Enter Enter", "Block restored", true},
      {"the save's name", "F5 \"blk\" Enter F8 Right Enter Enter", "Block restored", true},
      {"a cancelled prompt leaves no name: Enter waits for one", "F5 Esc F8 Right Enter Enter \"blk\" Enter",
       "Block restored", true},
      {"a typed name replaces the offered one", "F6 \"other\" Enter F8 Right Enter \"blk\" Enter", "Block restored",
       true},
      {"the printer type's name", "p 1 Enter \"blk\" Enter F8 Right Enter Enter", "Block restored", true},
      {"the offered name that names no block", "F6 \"other\" Enter F8 Right Enter Enter", "File not found", false},
  };
  const std::string block = le16(5) + rec(1, 2, 12) + blockend;
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    screen pic(640 * 350, 0);
    pic[176 * 640 + 316] = 12;
    writefile(dir + "/pic.pcs", pcsof(pic));
    writefile(dir + "/blk.cat", block);
    const session s = run(std::string(c.keys) + " snap:" + dir + "/after F5", dir);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline(c.line, 'L')) << c.what;
    EXPECT_EQ(s.pixel(326, 176), c.drawn ? 12 : 0) << c.what;
    EXPECT_EQ(bytediff(block, readfile(dir + "/blk.cat")), "") << c.what;
  }
  // The cut prompt empties the name first: Enter alone waits, and no file is written.
  const session cut = run("F6 \"blk\" Enter F7 Enter Enter Enter");
  EXPECT_EQ(cut.text[0], msgline("Enter filename to be cut out ", 'B'));
  EXPECT_EQ(names(cut.dir), std::set<std::string>{});
  // Nothing is echoed for the offered name.
  const session s = run("F6 \"blk\" Enter F8 Enter");
  EXPECT_EQ(s.text[0], msgline("Enter filename to paste ", 'B'));
}

TEST(BlockFile, NamesAreCutAfterEightAndFoundWhateverTheirCase) {
  const session cut = run("F7 Enter Enter \"abcdefghij\" Enter");
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(names(cut.dir), std::set<std::string>{"abcdefgh.cat"});
  const session typed = run("F7 Enter Enter \"Blk.9\" Enter");
  EXPECT_EQ(names(typed.dir), std::set<std::string>{"Blk9.cat"});

  const std::string dir = freshdir();
  writefile(dir + "/abcdefgh.cat", le16(5) + rec(1, 2, 12) + blockend);
  writefile(dir + "/CASTLE.CAT", le16(5) + rec(2, 2, 13) + blockend);
  const session ten = run("F8 Enter \"abcdefghijk\" Enter F8 Enter \"castle\" Enter F5", dir);
  ASSERT_EQ(ten.status, 0) << ten.err;
  EXPECT_EQ(ten.pixel(316, 176), 12);
  EXPECT_EQ(ten.pixel(317, 176), 13);

  // A cut under an existing name in other letters replaces that file.
  const session again = run("F7 Enter Enter \"CaStLe\" Enter", dir);
  EXPECT_EQ(bytediff(bytes({0x05, 0x00, 0xE8, 0x03, 0xE8, 0x03, 0xE8, 0x03}), readfile(dir + "/CASTLE.CAT")), "");
  EXPECT_EQ(names(dir).count("CaStLe.cat"), 0u);
}

TEST(BlockFile, PromptsAndMessages) {
  struct Case {
    const char* keys;
    const char* line;
    char letter;
  };
  const Case cases[] = {
      {"F7 Enter Enter", "Enter filename to be cut out ", 'B'},
      {"F7 Enter Enter \"a.b\"", "Enter filename to be cut out ab", 'B'},
      {"F7 Enter Enter Esc", "Cancelled", 'L'},
      {"F7 Enter Enter \"a\" Enter", "Block saved", 'L'},
      {"F8 Enter", "Enter filename to paste ", 'B'},
      {"F8 Enter Esc", "Cancelled", 'L'},
      {"F8 Enter \"nosuch\" Enter", "File not found", 'L'},
      {"F2 F7 Enter Enter Esc", "Cancelled", 'C'},
      {"F2 F7 Enter Enter \"a\" Enter", "Block saved", 'C'},
      {"F2 F8 Enter \"nosuch\" Enter", "File not found", 'C'},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.line, c.letter)) << c.keys;
    if (c.letter != 'B') {
      EXPECT_EQ(s.text[24], c.letter == 'L' ? linelegend : circlelegend) << c.keys;
    }
  }
  EXPECT_EQ(names(run("F7 Enter Enter \"abc\" Esc").dir), std::set<std::string>{});
}

TEST(BlockFile, DirectoryOfTheNameIsNoBlockFile) {
  const std::string dir = freshdir();
  ASSERT_EQ(mkdir((dir + "/blk.cat").c_str(), 0755), 0);
  const session s = run("F8 Enter \"blk\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text[0], msgline("File not found", 'L'));
}

TEST(BlockFile, FailedCutKeepsTheOldFile) {
  // Every write fails past 230,000 bytes, which the screen outputs of the runner stay within and the
  // largest block of a busy picture (half-size 156) does not.
  const std::string old = le16(5) + rec(1, 2, 12) + blockend;
  const std::string dir = freshdir();
  writefile(dir + "/blk.cat", old);
  writefile(dir + "/busy.pcs", pcsof(busy(67)));
  const session s = filelimited("F6 \"busy\" Enter " + boxat("F7", 320, 320, 184) +
                                    " Enter s \"100\" Enter Right s \"51\" Enter Right Enter \"blk\" Enter",
                                dir, 230000);
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text[0], msgline("Can't write blk.cat", 'L'));
  EXPECT_EQ(bytediff(old, readfile(dir + "/blk.cat")), "");
  EXPECT_EQ(names(dir), (std::set<std::string>{"blk.cat", "busy.pcs"})) << "the temporary file is left behind";

  // A folder of the name cannot be replaced by a file.
  const std::string folder = freshdir();
  ASSERT_EQ(mkdir((folder + "/blk.cat").c_str(), 0755), 0);
  const session f = run("F7 Enter Enter \"blk\" Enter", folder);
  EXPECT_EQ(f.text[0], msgline("Can't open blk.cat", 'L'));
  EXPECT_EQ(names(folder), std::set<std::string>{"blk.cat"});
}

TEST(BlockFile, ShortOrDamagedFileDrawsWhatItHolds) {
  std::string noise = le16(5);
  std::uint32_t r = 17;
  auto next = [&r] { return r = r * 1103515245u + 12345u, static_cast<int>(r >> 16); };
  for (int i = 0; i < 2003; i++) noise += rec(next() % 1400 - 700, next() % 800 - 400, next() & 0xFF);
  noise += "\x05\x06\x07";
  struct Case {
    const char* what;
    std::string block;
  };
  const Case cases[] = {
      {"no bytes at all", ""},
      {"half a header", "\x05"},
      {"a header and nothing more", le16(5)},
      {"two records and part of a third", le16(5) + rec(1, 2, 12) + rec(9, 6, 3) + bytes({0xE8, 0x03})},
      {"the terminator cut after four bytes", le16(5) + rec(1, 2, 12) + blockend.substr(0, 4)},
      {"noise", noise},
  };
  for (const Case& c : cases) {
    screen want(640 * 350, 0);
    if (c.block.size() >= 2) pasteinto(want, c.block, 320, 175);
    const std::string dir = freshdir();
    writefile(dir + "/short.cat", c.block);
    const session s = run("F8 Enter \"short\" Enter snap:" + dir + "/after F5", dir);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline("File short.cat ends before its end record", 'L'))
        << c.what;
    EXPECT_EQ(rowsdiff(want, s.raw, 15, 335), "") << c.what;
  }
}
