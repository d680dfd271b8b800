// Cut and paste through the keys a user presses: the box of F7 and F8, its moves and sizes, the help
// lines and messages of the block mode, and blocks cut in one place and pasted in another.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

namespace {

const char* const cuthelp = "Move cursor to proper place, size block with arrows, Enter, type filename, Enter";
const char* const pastehelp = "Move the cursor to the proper place, press Enter, type filename, and Enter again";
const char* const sizing = "Use the arrow keys to size the block and \"Enter\"";

// The outline of the box of half-size j about (x1, y1), in path order.
std::vector<std::pair<int, int>> outline(int x1, int y1, int j) {
  const int v = j * 3 / 4, h = j * 3 / 2;
  std::vector<std::pair<int, int>> at;
  for (int i = 0; i < 2 * j; i++) at.push_back({x1 - j + i, y1 + v});
  for (int i = 0; i < h; i++) at.push_back({x1 + j, y1 + v - i});
  for (int i = 0; i < 2 * j; i++) at.push_back({x1 + j - i, y1 + v - h});
  for (int i = 0; i < h; i++) at.push_back({x1 - j, y1 + v - h + i});
  return at;
}

// The screen with the box drawn over the picture: light blue over a brown, light grey, yellow or white
// bottom-left corner, yellow otherwise.
screen withbox(screen pic, int x1, int y1, int j) {
  const int cx = x1 - j, cy = y1 + j * 3 / 4;
  const int corner = onscreen(cx, cy) ? pic[cy * 640 + cx] : 0;
  const int colour = corner == 6 || corner == 7 || corner == 14 || corner == 15 ? 9 : 14;
  for (auto [x, y] : outline(x1, y1, j))
    if (onscreen(x, y)) pic[y * 640 + x] = static_cast<std::uint8_t>(colour);
  return pic;
}

// A session with pic.pcs of the picture in a fresh directory.
session withpicture(const screen& pic, const std::string& keys, std::string* dirout = nullptr) {
  const std::string dir = freshdir();
  writefile(dir + "/pic.pcs", pcsof(pic));
  if (dirout) *dirout = dir;
  return run("F6 \"pic\" Enter " + keys, dir);
}

}  // namespace

TEST(CutPaste, BoxStartsOnTheCrosshairWithItsHelpLine) {
  struct Case {
    const char* keys;
    int x, y;  // centre the box must have
    const char* message;
    const char* help;
    int helpcolour;
  };
  const Case cases[] = {
      {"F7", 320, 175, "Cut function", cuthelp, 10},
      {"F8", 320, 175, "Paste function", pastehelp, 9},
      {"F2 F7", 320, 175, "Cut function", cuthelp, 10},
      {"F2 F8", 320, 175, "Paste function", pastehelp, 9},
      {"Right Up F7", 330, 168, "Cut function", cuthelp, 10},   // plane (11, 11)
      {"Down*3 F8", 320, 197, "Paste function", pastehelp, 9},  // plane (1, -29)
      {"s 1 Enter Left*316 F7", 4, 175, "Cut function", cuthelp, 10},  // the left column lies off the screen
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(rowsdiff(withbox(screen(640 * 350, 0), c.x, c.y, 5), s.raw, 14, 335), "") << c.keys;
    EXPECT_EQ(s.text[0], msgline(c.message, 'B')) << c.keys;
    EXPECT_EQ(s.text[24], c.help) << c.keys;
    for (int y = 336; y < 350; y++)
      for (int x = 0; x < 640; x++)
        if (s.pixel(x, y) != 0) {
          ASSERT_EQ(s.pixel(x, y), c.helpcolour) << c.keys << " at " << x << ", " << y;
        }
  }
}

TEST(CutPaste, BoxColourFollowsItsBottomLeftCorner) {
  // The box about (320, 175) has its bottom-left corner at (315, 178); the other corners and the
  // centre are white, and only the bottom-left one decides.
  for (int corner = 0; corner < 16; corner++) {
    screen pic(640 * 350, 0);
    pic[178 * 640 + 315] = static_cast<std::uint8_t>(corner);
    for (auto [x, y] : {std::pair{325, 178}, {315, 171}, {325, 171}, {320, 175}}) pic[y * 640 + x] = 15;
    const session s = withpicture(pic, "F7");
    ASSERT_EQ(s.status, 0) << s.err;
    const int colour = corner == 6 || corner == 7 || corner == 14 || corner == 15 ? 9 : 14;
    EXPECT_EQ(s.pixel(315, 178), colour) << "corner colour " << corner;
    EXPECT_EQ(rowsdiff(withbox(pic, 320, 175, 5), s.raw, 14, 335), "") << "corner colour " << corner;
  }
}

TEST(CutPaste, BoxCentreStaysWithinItsBounds) {
  struct Case {
    const char* keys;
    int x, y;
  };
  const Case cases[] = {
      {"F7 Up*20", 320, 35},     {"F7 Down*20", 320, 335},   {"F7 Left*40", 10, 175},   {"F7 Right*40", 630, 175},
      {"F7 Home*20", 120, 35},   {"F7 PgUp*40", 630, 35},    {"F7 End*40", 10, 335},    {"F7 PgDn*40", 630, 335},
      {"F8 Home*40", 10, 35},    {"F8 PgDn*3", 350, 205},
      {"s 1 Enter F7 Up*200", 320, 27},  {"s 1 Enter F7 Down*200", 320, 340},
      {"s 1 Enter F8 Left*400", 7, 175}, {"s 1 Enter F8 Right*400", 631, 175},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(rowsdiff(withbox(screen(640 * 350, 0), c.x, c.y, 5), s.raw, 14, 335), "") << c.keys;
  }
}

TEST(CutPaste, SizingStageGrowsShrinksAndMoves) {
  struct Case {
    const char* keys;
    int x, y, j;
  };
  const Case cases[] = {
      {"F7 Enter", 320, 175, 5},
      {"F7 Enter Right", 320, 175, 15},
      {"F7 Enter Right Left", 320, 175, 5},
      {"F7 Enter Right Left Left", 320, 175, 5},
      {"F7 Enter Up Up", 320, 175, 25},
      {"F7 Enter Up Down", 320, 175, 5},
      {"F7 Enter Right*20", 320, 175, 145},  // 155 would reach above row 27
      {"F7 Enter PgDn", 330, 185, 5},
      {"F7 Enter Right Home", 310, 165, 15},
      {"F7 Enter Right PgUp End", 320, 175, 15},
      {"F7 Right Down Enter", 330, 185, 5},
      {"F7 s 5 Enter Up*27 s \"10\" Enter Enter Right", 320, 40, 5},  // 40 - 15 is above the top bound
      {"F7 s 5 Enter Up*26 s \"10\" Enter Enter Right", 320, 45, 15},
      {"s 1 Enter Right*300 F7 Enter Right*11", 620, 175, 11},  // 620 + 12 is beyond column 631
      {"F7 Down*12 Enter Right*5", 320, 295, 45},                // 295 + 55 is below row 340
      {"s 1 Enter Left*290 s \"10\" Enter F7 Enter Right*3", 30, 175, 15},  // 30 - 25 is left of column 7
      {"F7 Enter s 7 Enter Right s \"10\" Enter Left", 320, 175, 12},      // 12 - 10 is below 5
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(rowsdiff(withbox(screen(640 * 350, 0), c.x, c.y, c.j), s.raw, 14, 335), "") << c.keys;
    EXPECT_EQ(s.text[0], msgline(sizing, 'B')) << c.keys;
  }
}

TEST(CutPaste, BoxLeavesNoTrace) {
  const screen pic = busy(21, false);
  const char* const cases[] = {
      "F7 Right*5 Up*3 Home PgUp End PgDn Left*7 Down*2 s 3 Enter Right*4 Enter Right*10 Up*5 Down*3 Left*2 Home*3 "
      "PgDn*4 End PgUp s Esc Right Esc",
      // A large box pushed past every edge by the diagonal keys.
      "F7 Enter s \"50\" Enter Right Right PgUp*10 Home*10 End*10 PgDn*10 Down Left Esc",
      "s 1 Enter Left*316 F7 Left Right Left Enter Right Up Down Home End Esc",
      "s 1 Enter Right*314 F8 PgDn*200 Esc",
      "F8 Up*30 Right*40 Down*60 Left*80 PgUp*9 s 7 Enter End*9 Esc",
      "F7 Down*5 Enter Up Up Right Enter \"cut\" Enter",
      "F2 F7 Enter Right*3 Home*2 Esc F2",
  };
  for (const char* keys : cases) {
    std::string dir;
    const session s = withpicture(pic, std::string(keys) + " F5", &dir);
    ASSERT_EQ(s.status, 0) << keys << ": " << s.err;
    EXPECT_EQ(rowsdiff(pic, s.raw, 15, 335), "") << keys;
  }
}

TEST(CutPaste, OtherKeysDoNothingInTheBlockMode) {
  // Extended keys whose second code is that of Enter, ESC or "s", function keys, and plain keys
  // without a binding leave the box where it is and the mode running.
  struct Case {
    const char* keys;
    const char* message;
    int j;
  };
  const Case cases[] = {
      {"F7 ext:13 ext:27 ext:115 ext:83 F1 F5 F9 F10 x p P Tab Space", "Cut function", 5},
      {"F7 Enter ext:13 ext:27 ext:115 F2 F6 F7 F8 y Backspace", sizing, 5},
      {"F8 ext:13 ext:27 ext:115 F3 F4 F9 q Del Ins", "Paste function", 5},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.message, 'B')) << c.keys;
    EXPECT_EQ(rowsdiff(withbox(screen(640 * 350, 0), 320, 175, c.j), s.raw, 14, 335), "") << c.keys;
    EXPECT_EQ(readfile(s.dir + "/lpt1.prn"), "") << c.keys;
    EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n") << c.keys;
  }
}

TEST(CutPaste, FunctionMessagesCoverTheMessageLine) {
  // A dot of colour 13 in every cell of the message line from column 13 on; "Cut function" and
  // "Paste function", with their spaces and tabs, reach column 70 in both modes.
  std::string ruler;
  for (int c = 13; c < 79; c++) ruler += rec(8 * c + 3, 6, 13);
  for (const char* keys : {"F7", "F8", "F2 F7", "F2 F8"}) {
    const std::string dir = freshdir();
    writefile(dir + "/ruler.pcs", ruler + picend);
    const std::string k(keys);
    const std::string mode = k.size() > 2 ? "F2 " : "";
    const session s = run(mode + "F6 \"ruler\" Enter " + k.substr(mode.size()), dir);
    ASSERT_EQ(s.status, 0) << keys << ": " << s.err;
    int width = 13;
    while (width < 79 && s.pixel(8 * width + 3, 6) != 13) width++;
    EXPECT_EQ(width, 71) << keys;
    for (int col = width; col < 79; col++) EXPECT_EQ(s.pixel(8 * col + 3, 6), 13) << keys << " cell " << col;
  }
}

TEST(CutPaste, SpeedPromptInTheBlockMode) {
  struct Case {
    const char* keys;
    const char* message;
    int x, y, j;  // the box after the keys
    int t;        // the speed after the keys, -1 while a refused answer is asked again
  };
  const Case cases[] = {
      {"F7 S Right", "Cut function", 330, 175, 5, 10},
      {"F7 s", "Enter cursor speed (1-100) ", 320, 175, 5, 10},
      {"F7 s 3 Enter Right", "Cut mode", 323, 175, 5, 3},
      {"F7 s 3 Enter s Esc Right", "Cut mode", 323, 175, 5, 3},
      {"F7 s 0 Enter", "Invalid speed enter again or ESC ", 320, 175, 5, -1},
      {"F7 s \"101\" Enter", "Invalid speed enter again or ESC ", 320, 175, 5, -1},
      {"F7 s 0 Enter Esc Right", "Cut mode", 330, 175, 5, 10},
      {"F7 s 0 Enter 4 Enter Up", "Cut mode", 320, 171, 5, 4},
      {"F7 Enter s 3 Enter Right", sizing, 320, 175, 8, 3},
      {"F7 Enter S Right", sizing, 320, 175, 15, 10},
      {"F8 s 3 Enter Right", "Paste mode", 323, 175, 5, 3},
      {"F8 S Right", "Paste function", 330, 175, 5, 10},
      {"F2 F8 s 3 Enter Right", "Paste mode", 323, 175, 5, 3},
  };
  for (const Case& c : cases) {
    const session s = run(c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.message, 'B')) << c.keys;
    EXPECT_EQ(rowsdiff(withbox(screen(640 * 350, 0), c.x, c.y, c.j), s.raw, 14, 335), "") << c.keys;
    if (c.t >= 0) {
      EXPECT_EQ(s.state, "row 1\ncolumn 1\nt " + std::to_string(c.t) + "\n") << c.keys;
    }
  }
}

TEST(CutPaste, FrameComesBackAfterTheBlockMode) {
  // The crosshair stands at plane (11, 11) before F7 or F8.
  struct Case {
    const char* keys;
    const char* message;
    bool circle;
  };
  const Case cases[] = {
      {"F7 Esc", "Cancelled", false},
      {"F8 Esc", "Cancelled", false},
      {"F7 Right Enter Up Esc", "Cancelled", false},
      {"F7 Enter Enter \"a\" Enter", "Block saved", false},
      {"F7 Enter Enter Esc", "Cancelled", false},
      {"F8 Left Enter \"nosuch\" Enter", "File not found", false},
      {"F8 Enter Esc", "Cancelled", false},
      {"F2 F7 Esc", "Cancelled", true},
      {"F2 F8 PgDn Enter \"nosuch\" Enter", "File not found", true},
      {"F2 F7 Enter Enter \"a\" Enter", "Block saved", true},
  };
  for (const Case& c : cases) {
    const session s = run(std::string("Right Up ") + c.keys);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline(c.message, c.circle ? 'C' : 'L')) << c.keys;
    EXPECT_EQ(s.text[24], c.circle ? circlelegend : linelegend) << c.keys;
    EXPECT_EQ(s.state, "row 11\ncolumn 11\nt 10\n") << c.keys;
    screen want(640 * 350, 0);
    cross(want, 11, 11, 2);
    EXPECT_EQ(rowsdiff(want, s.raw, 14, 335), "") << c.keys;
  }
  // A speed set in the block mode stays after it.
  EXPECT_EQ(run("Right Up F8 s 3 Enter Esc").state, "row 11\ncolumn 11\nt 3\n");
  // A pending first point is dropped with its marker.
  const std::string dir = freshdir();
  const session s = run("Enter Right F7 Esc snap:" + dir + "/after Enter", dir);
  screen want(640 * 350, 0);
  cross(want, 11, 1, 2);
  EXPECT_EQ(rowsdiff(want, readsnap(dir + "/after").raw, 14, 335), "");
  EXPECT_EQ(s.text[0], msgline("Plot first point at 11 1", 'L'));
}

TEST(CutPaste, BlockCutInOnePlaceIsPastedInAnother) {
  struct Case {
    const char* what;
    int cx, cy;              // cut centre
    const char* sizing;      // keys of the sizing stage at speed 1
    int j;                   // the half-size they give
    int px, py;              // paste centre
    bool clear;              // F10 before the paste
    bool fits;
  };
  const Case cases[] = {
      {"half-size 25 onto a cleared screen", 100, 100, "s \"20\" Enter Right", 25, 400, 250, true, true},
      {"half-size 5 onto a cleared screen", 100, 100, "", 5, 300, 200, true, true},
      {"half-size 25 over the picture itself", 100, 100, "s \"20\" Enter Right", 25, 400, 250, false, true},
      {"back to its own place", 200, 150, "Right*7", 12, 200, 150, true, true},
      {"half-size 5 back to row 32", 150, 32, "", 5, 150, 32, true, true},
      {"the largest block back to its place", 320, 184, "s \"100\" Enter Right s \"51\" Enter Right", 156, 320, 184,
       true, true},
      {"half-size 5 back to row 31 does not fit", 150, 31, "", 5, 150, 31, true, false},
      {"half-size 5 back to row 27 does not fit", 150, 27, "", 5, 150, 27, true, false},
  };
  const screen pic = busy(33, false);
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/pic.pcs", pcsof(pic));
    const session r = run("F6 \"pic\" Enter " + boxat("F7", 320, c.cx, c.cy) + " Enter " + c.sizing +
                              " Enter \"blk\" Enter " + (c.clear ? "F10 y " : "") + boxat("F8", c.cx, c.px, c.py) +
                              " Enter Enter snap:" + dir + "/after F5",
                          dir);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    const std::string file = readfile(dir + "/blk.cat");
    EXPECT_EQ(bytediff(catof(pic, c.cx, c.cy, c.j), file), "") << c.what;
    screen want = c.clear ? screen(640 * 350, 0) : pic;
    if (c.fits) {
      const int v = c.j * 3 / 4, d = c.j * 3 / 2;
      for (int y = 0; y < d; y++)
        for (int x = 0; x < 2 * c.j; x++) {
          const int colour = pic[(c.cy + v - y) * 640 + c.cx - c.j + x];
          if (colour) want[(c.py + v - y) * 640 + c.px - c.j + x] = static_cast<std::uint8_t>(colour);
        }
    }
    EXPECT_EQ(rowsdiff(want, r.raw, 15, 335), "") << c.what;
    EXPECT_EQ(readsnap(dir + "/after").text.at(0),
              msgline(c.fits ? "Block restored" : "Block too big to fit there", 'L'))
        << c.what;
  }
}

TEST(CutPaste, PastedPixelsUnderTheCrosshairStayWhenItMoves) {
  // A block of 70 coloured pixels pasted at the crosshair's own place, centre (320, 175); the crosshair
  // then moves away and is taken down: the whole block is on the screen.
  std::string block = le16(5);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 10; x++) block += rec(x, y, 1 + (x + 3 * y) % 15);
  block += blockend;
  const std::string dir = freshdir();
  writefile(dir + "/blk.cat", block);
  const session s = run("F8 Enter \"blk\" Enter Right F5", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  screen want(640 * 350, 0);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 10; x++) want[(178 - y) * 640 + 315 + x] = static_cast<std::uint8_t>(1 + (x + 3 * y) % 15);
  EXPECT_EQ(rowsdiff(want, s.raw, 14, 335), "");
}

TEST(CutPaste, CutPastTheScreenEdgeLeavesThoseRecordsOut) {
  // A box of half-size 105 pushed to the right and bottom edges, or the left and bottom edges, on a
  // picture coloured everywhere; the help line on the legend rows is part of what is cut.
  struct Case {
    const char* moves;
    int x, y;
  };
  const Case cases[] = {
      {"PgDn*10", 620, 325},
      {"End*10", 20, 325},
  };
  const screen pic = busy(41, true);
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/pic.pcs", pcsof(pic));
    const session s = run(std::string("F6 \"pic\" Enter F7 Enter s \"50\" Enter Right Right ") + c.moves +
                              " Enter snap:" + dir + "/before \"edge\" Enter",
                          dir);
    ASSERT_EQ(s.status, 0) << c.moves << ": " << s.err;
    EXPECT_EQ(s.text[0], msgline("Block saved", 'L')) << c.moves;
    const snap before = readsnap(dir + "/before");
    EXPECT_EQ(rowsdiff(pic, before.raw, 15, 335), "") << c.moves << ": the box is gone before the block is read";
    EXPECT_EQ(bytediff(catof(before.raw, c.x, c.y, 105), readfile(dir + "/edge.cat")), "") << c.moves;
  }
}
