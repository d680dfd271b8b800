// tintora-preview: where the printer puts each dot (densities, needles, line spacing, head moves,
// pages), what it steps over, the complete dumps of the program on the page, and its command line.
//
// The page grid: positions in 1/2160 inch, 9 to a device pixel of 1/240 inch; a dot covers the pixels
// from its own edge to the next dot's edge, both rounded down, and at least one.
#include <gtest/gtest.h>
#include <png.h>
#include <bit>
#include <cstdio>
#include "host/png.h"
#include "preview/escp.h"
#include "tests/companions/companions.h"
#include "tests/harness.h"

namespace {

struct rect {
  int x0, x1, y0, y1;  // device pixels, half-open
};

std::string esc(std::initializer_list<int> bytes) {
  std::string s = "\x1B";
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// One column of ESC K whose needles are the bits of `dots`.
std::string column(int dots) { return esc({'K', 1, 0, dots}); }

struct printed {
  std::vector<escp::page> pages;
  escp::report r;
};

printed print(const std::string& bytes) {
  printed p;
  escp::print(bytes, [&](const escp::page& pg) { p.pages.push_back(pg); }, p.r);
  return p;
}

// The first pixel where the page differs from one black exactly in the rectangles.
std::string differs(const escp::page& page, const std::vector<rect>& black) {
  escp::page want;
  for (const rect& r : black)
    for (int y = r.y0; y < r.y1; y++)
      for (int x = r.x0; x < r.x1; x++) want.dots[static_cast<std::size_t>(y) * escp::PAGEW + x] = 1;
  for (int y = 0; y < escp::PAGEH; y++)
    for (int x = 0; x < escp::PAGEW; x++)
      if (page.at(x, y) != want.at(x, y))
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
               (page.at(x, y) ? "a dot where the page should be white" : "white where a dot should be");
  return "";
}

struct pagecase {
  const char* what;
  std::string bytes;
  std::vector<std::vector<rect>> pages;  // the black rectangles of each page
};

void expectpages(const std::vector<pagecase>& cases) {
  for (const pagecase& k : cases) {
    const printed p = print(k.bytes);
    ASSERT_EQ(p.pages.size(), k.pages.size()) << k.what;
    for (std::size_t i = 0; i < p.pages.size(); i++) EXPECT_EQ(differs(p.pages[i], k.pages[i]), "") << k.what << ", page " << i + 1;
    EXPECT_EQ(p.r.skipped, 0) << k.what;
    EXPECT_FALSE(p.r.truncated) << k.what;
  }
}

TEST(PreviewDots, NeedlesAndColumnsOfEachDensity) {
  // Needle k of 9-pin graphics spans [30k, 30k + 30) units: rows 0-2, 3-5, 6-9, 10-12, 13-15, 16-19,
  // 20-22, 23-25. Three columns with the outer two printed: the first and third column's pixels.
  auto three = [](int mode, int per) {
    std::string s = esc({'*', mode, 3, 0});
    for (int c = 0; c < 3; c++)
      for (int b = 0; b < per; b++) s += static_cast<char>(c != 1 && b == 0 ? 0x80 : 0);
    return s;
  };
  expectpages({
      {"ESC K, top needle", column(0x80), {{{0, 4, 0, 3}}}},
      {"ESC K, all eight needles", column(0xFF), {{{0, 4, 0, 26}}}},
      {"ESC K, the bottom needle of the second column", esc({'K', 2, 0, 0, 0x01}), {{{4, 8, 23, 26}}}},
      {"ESC L at 120 dpi", esc({'L', 1, 0, 0x80}), {{{0, 2, 0, 3}}}},
      {"ESC Y at 120 dpi", esc({'Y', 1, 0, 0x80}), {{{0, 2, 0, 3}}}},
      {"ESC Z at 240 dpi", esc({'Z', 1, 0, 0x80}), {{{0, 1, 0, 3}}}},
      {"ESC * 0, 60 dpi", three(0, 1), {{{0, 4, 0, 3}, {8, 12, 0, 3}}}},
      {"ESC * 1, 120 dpi", three(1, 1), {{{0, 2, 0, 3}, {4, 6, 0, 3}}}},
      {"ESC * 2, 120 dpi", three(2, 1), {{{0, 2, 0, 3}, {4, 6, 0, 3}}}},
      {"ESC * 3, 240 dpi", three(3, 1), {{{0, 1, 0, 3}, {2, 3, 0, 3}}}},
      {"ESC * 4, 80 dpi (27 units)", three(4, 1), {{{0, 3, 0, 3}, {6, 9, 0, 3}}}},
      {"ESC * 5, 72 dpi (30 units)", three(5, 1), {{{0, 3, 0, 3}, {6, 10, 0, 3}}}},
      {"ESC * 6, 90 dpi (24 units)", three(6, 1), {{{0, 2, 0, 3}, {5, 8, 0, 3}}}},
      {"ESC * 7, 144 dpi (15 units)", three(7, 1), {{{0, 1, 0, 3}, {3, 5, 0, 3}}}},
      // 24 needles 1/180 inch (12 units) apart: the top one is row 0 alone.
      {"ESC * 32, 60 dpi, 24 needles", three(32, 3), {{{0, 4, 0, 1}, {8, 12, 0, 1}}}},
      {"ESC * 33, 120 dpi", three(33, 3), {{{0, 2, 0, 1}, {4, 6, 0, 1}}}},
      {"ESC * 38, 90 dpi", three(38, 3), {{{0, 2, 0, 1}, {5, 8, 0, 1}}}},
      {"ESC * 39, 180 dpi (12 units)", three(39, 3), {{{0, 1, 0, 1}, {2, 4, 0, 1}}}},
      {"ESC * 40, 360 dpi (6 units, at least a pixel)", three(40, 3), {{{0, 1, 0, 1}, {1, 2, 0, 1}}}},
      {"ESC * 32, the 24th needle (276 to 288 units)", esc({'*', 32, 1, 0, 0, 0, 0x01}), {{{0, 4, 30, 32}}}},
      {"ESC ^, the ninth needle", esc({'^', 0, 1, 0, 0, 0x80}), {{{0, 4, 26, 30}}}},
      {"ESC ? K 3 gives ESC K 240 dpi", esc({'?', 'K', 3}) + column(0x80), {{{0, 1, 0, 3}}}},
  });
}

// ESC Y and ESC Z (and ESC * 2, 3 and 72) move the head too fast for a needle to fire in two
// neighbouring columns: the second dot is left out, so a run of dots prints every other one. Each
// needle goes by its own last column; the slower modes print every dot.
TEST(PreviewDots, FastModesLeaveOutTheSecondOfNeighbouringDots) {
  auto run = [](char letter, std::initializer_list<int> cols) {
    std::string s = esc({letter, static_cast<int>(cols.size()), 0});
    for (int b : cols) s += static_cast<char>(b);
    return s;
  };
  std::string m72 = esc({'*', 72, 4, 0});
  for (int c = 0; c < 4; c++) m72 += std::string("\x80\0\0\0\0\0", 6);
  std::string m40 = esc({'*', 40, 4, 0});
  for (int c = 0; c < 4; c++) m40 += std::string("\x80\0\0", 3);
  expectpages({
      {"ESC Z, four in a row", run('Z', {0x80, 0x80, 0x80, 0x80}), {{{0, 1, 0, 3}, {2, 3, 0, 3}}}},
      {"ESC Z, one apart", run('Z', {0x80, 0, 0x80}), {{{0, 1, 0, 3}, {2, 3, 0, 3}}}},
      {"ESC Z, neighbouring columns on other needles", run('Z', {0x80, 0x40}), {{{0, 1, 0, 3}, {1, 2, 3, 6}}}},
      {"ESC Z, a dot left out does not hold back the next", run('Z', {0xC0, 0x80, 0xC0}),
       {{{0, 1, 0, 6}, {2, 3, 0, 6}}}},
      {"ESC Y at 120 dpi", run('Y', {0x80, 0x80, 0x80}), {{{0, 2, 0, 3}, {4, 6, 0, 3}}}},
      {"ESC * 3", esc({'*', 3, 2, 0, 0x80, 0x80}), {{{0, 1, 0, 3}}}},
      // Four columns of 6 units: pixels 0, 0, 1 and 2; the first and third print.
      {"ESC * 72, 48 needles at 360 dpi", m72, {{{0, 2, 0, 1}}}},
      {"ESC L prints them all", run('L', {0x80, 0x80, 0x80}), {{{0, 6, 0, 3}}}},
      {"ESC * 1 prints them all", esc({'*', 1, 2, 0, 0x80, 0x80}), {{{0, 4, 0, 3}}}},
      {"ESC * 40 prints them all", m40, {{{0, 3, 0, 1}}}},
  });
}

TEST(PreviewDots, LineSpacingAndFeeds) {
  const std::string dot = column(0x80);
  expectpages({
      {"default 1/6 inch", "\n" + dot, {{{0, 4, 40, 43}}}},
      {"ESC 3 24: 240 units", esc({'3', 24}) + "\n" + dot, {{{0, 4, 26, 30}}}},
      {"ESC A 12: 12/72 inch", esc({'A', 12}) + "\n" + dot, {{{0, 4, 40, 43}}}},
      {"ESC 2 after ESC 3", esc({'3', 24}) + esc({'2'}) + "\n" + dot, {{{0, 4, 40, 43}}}},
      {"ESC 0: 1/8 inch", esc({'0'}) + "\n" + dot, {{{0, 4, 30, 33}}}},
      {"ESC 1: 7/72 inch", esc({'1'}) + "\n" + dot, {{{0, 4, 23, 26}}}},
      {"ESC + 60: 60/360 inch", esc({'+', 60}) + "\n" + dot, {{{0, 4, 40, 43}}}},
      {"ESC @ resets the spacing", esc({'3', 24}) + esc({'@'}) + "\n" + dot, {{{0, 4, 40, 43}}}},
      {"ESC J 216: an inch", esc({'J', 216}) + dot, {{{0, 4, 240, 243}}}},
      {"ESC j 108 back half of it", esc({'J', 216}) + esc({'j', 108}) + dot, {{{0, 4, 120, 123}}}},
      {"the dump's twelve feeds of 24/216", esc({'3', 24}) + std::string(12, '\n') + dot, {{{0, 4, 320, 323}}}},
      {"two bands meet", esc({'3', 24}) + column(0xFF) + "\r\n" + column(0xFF), {{{0, 4, 0, 53}}}},
  });
}

TEST(PreviewDots, HeadMoves) {
  const std::string dot = column(0x80), blank = column(0);
  expectpages({
      {"a column moves the head", blank + dot, {{{4, 8, 0, 3}}}},
      {"CR goes back", blank + "\r" + dot, {{{0, 4, 0, 3}}}},
      {"LF goes back too", blank + "\n" + dot, {{{0, 4, 40, 43}}}},
      {"ESC $ 10/60 inch", esc({'$', 10, 0}) + dot, {{{40, 44, 0, 3}}}},
      {"ESC \\ 12/120 inch", esc({'\\', 12, 0}) + dot, {{{24, 28, 0, 3}}}},
      {"ESC \\ back 12/120", esc({'$', 10, 0}) + esc({'\\', 0xF4, 0xFF}) + dot, {{{16, 20, 0, 3}}}},
      {"HT to 8 characters", "\t" + dot, {{{192, 196, 0, 3}}}},
      {"columns beyond the right edge are lost", esc({'$', 0xDF, 0x01}) + dot + dot, {{{1916, 1920, 0, 3}}}},
  });
}

TEST(PreviewDots, CommandsAreSteppedOverByTheirLength) {
  // Each command's parameters hold bytes that would print or count as not understood if read as data.
  const std::string dot = column(0x80);
  const std::string skipped = esc({'!', 0x80}) + esc({'(', 'c', 4, 0, 0x4B, 0x4B, 0x4B, 0x4B}) +
                              esc({'D', 8, 16, 0x41, 0}) + esc({'B', 2, 0x41, 0}) + esc({'C', 0, 11}) + esc({'C', 66}) +
                              esc({':', 0, 0x41, 0}) + esc({'&', 0, 0x41, 0x41}) + std::string(12, 'A') +
                              esc({'.', 0, 20, 20, 1, 8, 0, 0x41}) + esc({'.', 1, 20, 20, 1, 16, 0, 0xFF, 0x41}) +
                              esc({'x', 1}) + esc({'E'}) + esc({'e', 0, 0x41}) + esc({'X', 0, 0x41, 0x41}) +
                              std::string("\0\x07\x0E\x0F\x12\x14\x18\x7F", 8);
  expectpages({{"a dozen commands, then one dot", skipped + dot, {{{0, 4, 0, 3}}}}});
}

TEST(PreviewDots, PagesEndWithFormFeedsAndThePaperLength) {
  const std::string dot = column(0x80), band = column(0xFF);
  expectpages({
      {"nothing at all: one blank page", "", {{}}},
      {"a form feed alone ejects a blank page", "\f", {{}}},
      {"a dot and a form feed: one page", dot + "\f", {{{0, 4, 0, 3}}}},
      {"dots either side of a form feed", dot + "\f" + dot, {{{0, 4, 0, 3}}, {{0, 4, 0, 3}}}},
      {"66 lines of 1/6 inch fill the 11 inches", std::string(66, '\n') + dot, {{}, {{0, 4, 0, 3}}}},
      // 65 lines and 30/216 inch: 23,700 units, row 2633; the band runs on to 23,940, row 20 of page 2.
      {"a band across the page's end", std::string(65, '\n') + esc({'J', 30}) + band,
       {{{0, 4, 2633, 2640}}, {{0, 4, 0, 20}}}},
      {"a form feed from beyond the first page", std::string(70, '\n') + "\f" + dot, {{}, {}, {{0, 4, 0, 3}}}},
  });
}

TEST(PreviewReport, UnknownBytesAndCutCommands) {
  struct c {
    const char* what;
    std::string bytes;
    long skipped, first;
    int firstbyte;
    bool truncated;
    std::vector<rect> black;
  } cases[] = {
      // Text is not drawn, but each character moves the head by a tenth of an inch.
      {"text", "ABC" + column(0x80), 3, 0, 0x41, false, {{72, 76, 0, 3}}},
      {"backspace", "AB\b" + column(0x80), 2, 0, 0x41, false, {{24, 28, 0, 3}}},
      {"an unknown ESC command", column(0) + esc({0x01}) + column(0x80), 2, 5, 0x1B, false, {{4, 8, 0, 3}}},
      {"an unknown ESC * mode, stepped over", esc({'*', 9, 1, 0, 0xFF}) + column(0x80), 6, 0, 0x1B, false, {{0, 4, 0, 3}}},
      {"a count beyond the end", esc({'K', 5, 0, 0x80}), 0, -1, 0, true, {{0, 4, 0, 3}}},
      {"ESC at the end", column(0x80) + "\x1B", 0, -1, 0, true, {{0, 4, 0, 3}}},
      {"a parameter missing", column(0x80) + esc({'3'}), 0, -1, 0, true, {{0, 4, 0, 3}}},
  };
  for (const c& k : cases) {
    const printed p = print(k.bytes);
    ASSERT_EQ(p.pages.size(), 1u) << k.what;
    EXPECT_EQ(differs(p.pages[0], k.black), "") << k.what;
    EXPECT_EQ(p.r.skipped, k.skipped) << k.what;
    EXPECT_EQ(p.r.first, k.first) << k.what;
    EXPECT_EQ(p.r.firstbyte, k.firstbyte) << k.what;
    EXPECT_EQ(p.r.truncated, k.truncated) << k.what;
  }
}

// A page PNG as dots: 1 where it is black. The sheet is US Letter, 2040 x 2640, the print line from
// column 60 (a quarter inch) to 1979; nothing lies outside it.
escp::page readpage(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  escp::page p;
  if (!png::readrgba(path, rgba, w, h, error)) {
    ADD_FAILURE() << path << ": " << error;
    return p;
  }
  EXPECT_EQ(w, 2040);
  EXPECT_EQ(h, 2640);
  if (w != 2040 || h != 2640) return p;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const bool black = rgba[(static_cast<std::size_t>(y) * w + x) * 4] == 0;
      if (x < 60 || x >= 60 + escp::PAGEW) {
        EXPECT_FALSE(black) << path << ": a dot outside the print line at (" << x << ", " << y << ")";
        if (black) return p;
      } else if (black) {
        p.dots[static_cast<std::size_t>(y) * escp::PAGEW + x - 60] = 1;
      }
    }
  return p;
}

// A picture of the program's own drawing with pixels at the corners of the print area, saved by
// the program, loaded again and printed by it; returns the picture.
convert::image printpicture(const std::string& dir, const std::string& answer) {
  harness::session s = harness::run(std::string(companions::drawing) + " F5 \"pic\" Enter", dir);
  EXPECT_EQ(s.status, 0) << s.err;
  convert::image screen;
  std::string error;
  EXPECT_TRUE(convert::readpicture(harness::readfile(dir + "/pic.pcs"), screen, error)) << error;
  screen.at(639, 15) = 15;  // the first band's top needle, first dot column
  screen.at(632, 15) = 2;   // its bottom needle
  screen.at(631, 16) = 4;   // the second band's top needle, second column
  screen.at(0, 335) = 9;    // the last band's bottom needle, last column
  harness::writefile(dir + "/pic.pcs", convert::writepicture(screen));
  s = harness::run("p 1 Enter Enter F6 \"pic\" Enter F9 " + answer, dir);
  EXPECT_EQ(s.status, 0) << s.err;
  return screen;
}

// Where the dots of screen pixel (x, y) lie: band (639 - x) / 8 after the twelve feeds of 24/216
// inch, needle (639 - x) % 8 from the top; across, dot column 80 + y - 15 of 60 dpi.
int top(int x) {
  const int band = (639 - x) / 8, needle = (639 - x) % 8;
  return (12 * 240 + band * 240 + needle * 30) / 9;
}
int bottom(int x) { return (12 * 240 + (639 - x) / 8 * 240 + ((639 - x) % 8 + 1) * 30) / 9; }

TEST(PreviewDump, MonochromeDumpOfTheProgramPutsEachPixelOnItsDot) {
  const std::string dir = harness::freshdir();
  const convert::image screen = printpicture(dir, "n");
  const std::string prn = harness::readfile(dir + "/lpt1.prn");
  ASSERT_EQ(prn.size(), 32576u);
  const companions::result r = companions::preview({"lpt1.prn", "out.png"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const escp::page page = readpage(dir + "/out.png");
  // The top-left dot of the print is screen (639, 15): 4 pixels wide at (320, 320), 3 high.
  EXPECT_TRUE(page.at(320, 320) && page.at(323, 322));
  EXPECT_FALSE(page.at(319, 320) || page.at(320, 319) || page.at(324, 320) || page.at(320, 323));
  std::vector<rect> black;
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++)
      if (screen.at(x, y)) black.push_back({4 * (80 + y - 15), 4 * (80 + y - 15) + 4, top(x), bottom(x)});
  EXPECT_EQ(differs(page, black), "");
  EXPECT_EQ(companions::others(dir, {"lpt1.prn", "out.png", "pic.pcs", "tintora.cnf"}), std::vector<std::string>{});
}

// In shades of grey each pixel has four dot columns of 240 dpi, blue, green, red and intensity,
// printed where its colour has that bit.
TEST(PreviewDump, GreyDumpOfTheProgramPutsEachColourBitOnItsColumn) {
  const std::string dir = harness::freshdir();
  const convert::image screen = printpicture(dir, "y");
  ASSERT_EQ(harness::readfile(dir + "/lpt1.prn").size(), 257536u);
  const companions::result r = companions::preview({"lpt1.prn", "out.png"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const escp::page page = readpage(dir + "/out.png");
  std::vector<rect> black;
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++)
      for (int k = 0; k < 4; k++)
        if (screen.at(x, y) >> k & 1) black.push_back({320 + 4 * (y - 15) + k, 320 + 4 * (y - 15) + k + 1, top(x), bottom(x)});
  EXPECT_EQ(differs(page, black), "");
  // Colour 15 at (639, 15): all four columns of the top-left dot.
  EXPECT_TRUE(page.at(320, 320) && page.at(321, 320) && page.at(322, 320) && page.at(323, 320));
}

TEST(PreviewFiles, OnePageIsOutPngMoreAreNumberedAt240Dpi) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/one.prn", column(0x80) + "\f");
  harness::writefile(dir + "/three.prn", column(0x80) + "\f\f" + column(0x80) + "\f");
  ASSERT_EQ(companions::preview({"one.prn", "one.png"}, dir).status, 0);
  ASSERT_EQ(companions::preview({"three.prn", "many.png"}, dir).status, 0);
  EXPECT_EQ(companions::others(dir, {"one.prn", "three.prn", "one.png", "many-1.png", "many-2.png", "many-3.png"}),
            std::vector<std::string>{});
  EXPECT_EQ(differs(readpage(dir + "/one.png"), {{0, 4, 0, 3}}), "");
  EXPECT_EQ(differs(readpage(dir + "/many-1.png"), {{0, 4, 0, 3}}), "");
  EXPECT_EQ(differs(readpage(dir + "/many-2.png"), {}), "");
  EXPECT_EQ(differs(readpage(dir + "/many-3.png"), {{0, 4, 0, 3}}), "");
  // 240 dots per inch is 9449 a metre.
  std::FILE* f = std::fopen((dir + "/one.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_read_info(p, info);
  png_uint_32 xres = 0, yres = 0;
  int unit = -1;
  EXPECT_NE(png_get_pHYs(p, info, &xres, &yres, &unit), 0u);
  EXPECT_EQ(xres, 9449u);
  EXPECT_EQ(yres, 9449u);
  EXPECT_EQ(unit, PNG_RESOLUTION_METER);
  png_destroy_read_struct(&p, &info, nullptr);
  std::fclose(f);
}

TEST(PreviewFiles, BytesNotUnderstoodAreReportedOnceAndPrintingGoesOn) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/odd.prn", "hello" + column(0x80) + esc({0x01}) + "\x1B" "K\x05");
  const companions::result r = companions::preview({"odd.prn", "odd.png"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "tintora-preview: warning: odd.prn: 7 bytes not understood and not printed, the first 0x68 at offset 0\n"
            "tintora-preview: warning: odd.prn: ends inside a printer command\n");
  EXPECT_EQ(differs(readpage(dir + "/odd.png"), {{120, 124, 0, 3}}), "");
}

// A4 is 1984 x 2806 pixels, the print line from column 32; its form length is 70 lines of 1/6 inch,
// so the 71st line starts the second sheet.
TEST(PreviewFiles, A4SheetsCentreThePrintLineAndFeed70Lines) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/a.prn", column(0x80) + std::string(70, '\n') + column(0x80));
  const companions::result r = companions::preview({"--paper", "a4", "a.prn", "a.png"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"a-1.png", "a-2.png"}) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(png::readrgba(dir + "/" + name, rgba, w, h, error)) << error;
    ASSERT_EQ(w, 1984);
    ASSERT_EQ(h, 2806);
    long black = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) black += rgba[i] == 0;
    EXPECT_EQ(black, 12) << name;  // one dot, 4 x 3
    EXPECT_EQ(rgba[(2 * 1984 + 32) * 4], 0) << name;
    EXPECT_EQ(rgba[(2 * 1984 + 35) * 4], 0) << name;
    EXPECT_EQ(rgba[(2 * 1984 + 31) * 4], 255) << name;
  }
}

// A line of pdfinfo's report, such as "Pages", without the spaces that align it.
std::string pdfinfo(const std::string& dir, const std::string& field) {
  const companions::result info = companions::run("pdfinfo", {"out.pdf"}, dir);
  EXPECT_EQ(info.status, 0) << info.err;
  const std::size_t at = info.out.find(field + ":");
  if (at == std::string::npos) return "";
  const std::size_t from = info.out.find_first_not_of(' ', at + field.size() + 1);
  return info.out.substr(from, info.out.find('\n', from) - from);
}

// A PDF of all pages at true size: US Letter is 612 x 792 points, A4 595 x 842; a dot 1 inch from
// the print line's left and 2 inches down lies 1.25 inches (90 points) from the sheet's edge.
TEST(PreviewFiles, PdfPagesAtTrueSize) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/a.prn", esc({'J', 216}) + esc({'J', 216}) + esc({'$', 60, 0}) + column(0xFF) + "\f" +
                                         column(0x80) + "\f");
  for (const char* paper : {"letter", "a4"}) {
    const companions::result r = companions::preview({"--paper", paper, "a.prn", "out.pdf"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pdfinfo(dir, "Pages"), "2");
    const bool letter = std::string(paper) == "letter";
    EXPECT_EQ(pdfinfo(dir, "Page size"), letter ? "612 x 792 pts (letter)" : "595.2 x 841.8 pts (A4)");
    // Rendered at 240 dpi, the first page has its dots where the PNG has them.
    ASSERT_EQ(companions::run("pdftoppm", {"-r", "240", "-mono", "-f", "1", "-l", "1", "out.pdf", "page"}, dir).status,
              0);
    const std::string pbm = harness::readfile(dir + "/page-1.pbm");
    const std::size_t header = pbm.find('\n', pbm.find('\n') + 1) + 1;
    const int w = letter ? 2040 : 1984, left = letter ? 60 : 32, rowbytes = (w + 7) / 8;
    auto black = [&](int x, int y) {
      return (static_cast<std::uint8_t>(pbm[header + static_cast<std::size_t>(y) * rowbytes + x / 8]) >> (7 - x % 8)) & 1;
    };
    long dots = 0;
    for (std::size_t i = header; i < pbm.size(); i++) dots += std::popcount(static_cast<unsigned>(static_cast<std::uint8_t>(pbm[i])));
    EXPECT_EQ(dots, 4 * 26) << paper;  // one column of eight needles: 4 x 26 pixels
    EXPECT_TRUE(black(left + 240, 480) && black(left + 243, 505)) << paper;
    EXPECT_FALSE(black(left + 239, 480) || black(left + 240, 479) || black(left + 244, 480)) << paper;
  }
}

// Past 999 pages the rest is not printed, and one warning says which pages were written.
TEST(PreviewFiles, ThePageLimitWarnsOnceAndSaysWhichPages) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/ff.prn", std::string(5000, '\f'));
  harness::writefile(dir + "/lf.prn", std::string(100000, '\n') + column(0x80));
  const std::string says =
      ": longer than 999 pages: pages 1 to 999 are written, the rest is not printed\n";
  for (const char* name : {"ff.prn", "lf.prn"}) {
    const companions::result r = companions::preview({name, "out.pdf"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, std::string("tintora-preview: warning: ") + name + says);
    EXPECT_EQ(pdfinfo(dir, "Pages"), "999");
  }
}

TEST(PreviewFiles, ErrorsAndTheCommandLine) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/a.prn", column(0x80));
  struct c {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"missing.prn", "out.png"}, 1, "tintora-preview: missing.prn: No such file or directory\n"},
      {{"a.prn", "out.jpg"}, 1, "tintora-preview: out.jpg: unknown extension: expected a name ending in .png or .pdf\n"},
      {{"a.prn", "nowhere/out.png"}, 1, "tintora-preview: nowhere/out.png: cannot create nowhere/out.png.part"},
      {{"--pages", "a.prn", "out.png"}, 2, "tintora-preview: unknown option --pages"},
      {{"a.prn"}, 2, "tintora-preview: wrong number of arguments"},
      {{"--paper", "legal", "a.prn", "out.png"}, 2, "tintora-preview: --paper legal: expected letter or a4"},
      {{".", "out.png"}, 1, "tintora-preview: .: is a folder, not a file\n"},
      {{"/dev/zero", "out.pdf"}, 1, "tintora-preview: /dev/zero: is a device, not a file\n"},
  };
  for (const c& k : cases) {
    const companions::result r = companions::preview(k.args, dir);
    EXPECT_EQ(r.status, k.status) << k.args[0];
    EXPECT_EQ(r.err.rfind(k.says, 0), 0u) << k.args[0] << ": said " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(companions::others(dir, {"a.prn"}), std::vector<std::string>{}) << k.args[0];
  }
  companions::expecthelpandversion(companions::preview, "tintora-preview", "Usage: tintora-preview [OPTION]... PRINTOUT OUT.png|OUT.pdf\n",
                                   dir);
}

}  // namespace
