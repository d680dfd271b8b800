// The title page: its texts, the banner stepping through colours 9 to 15 while no key is waiting, and
// the key that ends it, which the command loop never sees.
#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>
#include "pc/machine.h"
#include "tests/expect.h"
#include "tests/harness.h"
#include "title/title.h"

using namespace harness;

namespace {

const char* const hints[] = {"Use arrow keys to move the cursor", "Home, End, Pg Up, Pg Dn, move diagonally",
                             "s key sets cursor speed", "p key sets printer port",
                             "Pressing Enter plots the ends of lines"};

// The colour of the texts on each text row of the page; -1 where nothing but the banner stands.
int rowcolour(int row) {
  if (row >= 8 && row <= 11) return 7;
  if (row >= 14 && row <= 18) return 10;
  if (row == 20 || row == 21) return 12;
  if (row == 24) return 14;
  return -1;
}

std::size_t firstused(const std::string& line) {
  const std::size_t c = line.find_first_not_of(' ');
  return c == std::string::npos ? 80 : c;
}

// Checks a snapshot of the title page with the banner in the given colour (0: no banner yet): the
// texts where the page puts them, each cell its glyph in the colour of its line, the banner's cells
// character 178 in the banner colour, and every other pixel black.
void checkpage(const snap& s, int banner, const std::string& what) {
  ASSERT_EQ(s.raw.size(), 640u * 350u) << what;
  ASSERT_EQ(s.text.size(), 25u) << what;
  for (int i = 0; i < 5; i++) EXPECT_EQ(s.text[14 + i], padded(std::string(20, ' ') + hints[i], 80)) << what << ": row " << 14 + i;
  EXPECT_EQ(s.text[24], padded(std::string(27, ' ') + "Press any key to continue", 80)) << what;
  EXPECT_EQ(s.text[8].substr(0, 39), std::string(39, ' ')) << what << ": the credits' first line starts in column 39";
  EXPECT_NE(s.text[8][39], ' ') << what;
  EXPECT_NE(s.text[8][40], ' ') << what;
  EXPECT_EQ(s.text[8].substr(41), std::string(39, ' ')) << what << ": the credits' first line has two characters";
  EXPECT_EQ(firstused(s.text[9]), 32u) << what;
  EXPECT_EQ(firstused(s.text[10]), 34u) << what;
  EXPECT_EQ(firstused(s.text[11]), 31u) << what;
  EXPECT_EQ(firstused(s.text[20]), 3u) << what;
  EXPECT_EQ(firstused(s.text[21]), 3u) << what;
  int bannercells = 0;
  screen want(640 * 350, 0);
  for (int r = 0; r < 25; r++) {
    for (int c = 0; c < 80; c++) {
      const char ch = s.text[r][c];
      if (r >= 1 && r <= 6 && ch == '?') {
        bannercells++;
        EXPECT_TRUE(c >= 15 && c <= 68) << what << ": banner cell (" << c << ", " << r << ") outside columns 15 to 68";
        cell(want, c, r, 178, banner);
      } else if (ch != ' ' && ch != '?') {
        EXPECT_NE(rowcolour(r), -1) << what << ": '" << ch << "' in cell (" << c << ", " << r << ")";
        cell(want, c, r, static_cast<unsigned char>(ch), rowcolour(r));
      } else if (ch == '?') {
        // A character the record cannot show: its pixels are in the colour of its line.
        for (int y = 14 * r; y < 14 * r + 14; y++)
          for (int x = 8 * c; x < 8 * c + 8; x++) {
            EXPECT_TRUE(at(s.raw, x, y) == 0 || at(s.raw, x, y) == rowcolour(r)) << what << ": pixel (" << x << ", " << y << ")";
            put(want, x, y, at(s.raw, x, y));
          }
      }
    }
  }
  EXPECT_EQ(bannercells, banner ? 165 : 0) << what << ": banner cells";
  EXPECT_EQ(diff(s.raw, want), "") << what << " (actual and expected)";
}

}  // namespace

// A key waiting when the page is up ends it before the banner is drawn: the page shows its texts only.
TEST(Title, PageBeforeTheBanner) {
  const std::string dir = freshdir();
  run("snap:" + dir + "/page Space", dir, "", false);
  checkpage(readsnap(dir + "/page"), 0, "at the first look for a key");
}

// One colour step each 150 ms of the program's clock: 9, 10, ..., 15 and then 9 again.
TEST(Title, BannerColourSteps) {
  const std::string dir = freshdir();
  std::string script;
  for (int k = 1; k <= 9; k++) script += "wait:150 snap:" + dir + "/step" + std::to_string(k) + " ";
  const session s = run(script + "Space", dir, "", false);
  ASSERT_EQ(s.status, 0) << s.err;
  for (int k = 1; k <= 9; k++) checkpage(readsnap(dir + "/step" + std::to_string(k)), 9 + (k - 1) % 7, "step " + std::to_string(k));
}

// A key due at a time D is seen at the first look for a key at or after D, one colour step per 150 ms.
TEST(Title, KeyArrivingDuringThePause) {
  struct {
    int due, banner;
  } cases[] = {{1, 9}, {149, 9}, {150, 9}, {151, 10}, {300, 10}, {1050, 15}, {1051, 9}};
  for (const auto& c : cases) {
    const std::string dir = freshdir();
    const session s = run("wait:" + std::to_string(c.due) + " snap:" + dir + "/seen Space", dir, "", false);
    ASSERT_EQ(s.status, 0) << s.err;
    checkpage(readsnap(dir + "/seen"), c.banner, "key due at " + std::to_string(c.due) + " ms");
  }
}

// A key already waiting is read before any banner cell is drawn and before any pause; of an extended
// key both codes are read; the title leaves the display in text mode.
TEST(Title, KeyAlreadyWaitingShowsNoBanner) {
  static int codes;
  static bool banner;
  static std::uint32_t readat;
  const std::vector<std::vector<int>> keys = {{' '}, {13}, {27}, {0, 72}, {0, 83}, {0, 68}};
  for (const auto& k : keys) {
    pc::reset();
    for (int code : k) pc::pushkey(static_cast<std::uint8_t>(code));
    codes = 0;
    banner = false;
    readat = 1;
    pc::listener heard;
    heard.key = [](std::uint8_t) {
      if (codes++ > 0) return;
      readat = pc::clock;
      for (int r = 1; r <= 6; r++)
        for (int c = 0; c < 80; c++)
          if (pc::textcell[r][c] == 178) banner = true;
      for (int y = 14; y < 98; y++)
        for (int x = 0; x < 640; x++)
          if (pc::pixel(x, y)) banner = true;
    };
    pc::listen(heard);
    tintora::title();
    pc::unlisten(heard);
    const std::string what = "key " + std::to_string(k.back()) + (k.size() > 1 ? " (extended)" : "");
    EXPECT_EQ(codes, static_cast<int>(k.size())) << what << ": codes read";
    EXPECT_FALSE(banner) << what << ": banner drawn before the key was read";
    EXPECT_EQ(readat, 0u) << what << ": the program clock when the key was read";
    EXPECT_FALSE(pc::keywaiting()) << what << ": a code is left for the command loop";
    EXPECT_EQ(pc::videomode, 3) << what;
  }
}

// Whatever key ends the title page, plain or extended, at once or after some colour steps, the drawing
// screen of the start follows and the command loop gets none of its codes; the next key is the loop's.
TEST(Title, KeyIsNotPassedOn) {
  const char* const keys[] = {"Space", "Enter", "Esc", "s", "S", "p", "y", "Up", "Down", "Del", "F10",
                              "F2", "ext:115", "ext:13", "ext:27", "ext:112", "wait:300 Del", "wait:1000 ext:27"};
  for (const char* k : keys) {
    const session s = run(k, "", "", false);
    ASSERT_EQ(s.status, 0) << k << ": " << s.err;
    EXPECT_EQ(s.err, "") << k;
    EXPECT_EQ(diff(s.raw, startscreen()), "") << "title ended with " << k << " (actual and expected)";
    EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n") << k;
    const session next = run(std::string(k) + " Right", "", "", false);
    EXPECT_EQ(next.state, "row 11\ncolumn 1\nt 10\n") << k << " then Right";
  }
}
