// tintora-convert: the nearest-colour rule, the round trips between the program's files and PNG,
// files made by the program itself, PNGs of every kind, placement and cropping, and damaged inputs.
#include <gtest/gtest.h>
#include <png.h>
#include "convert/colours.h"
#include "pc/machine.h"
#include "tests/companions/companions.h"
#include "tests/harness.h"

namespace {

using harness::bytediff;
using companions::diff;
using convert::image;

std::string hexbytes(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// A screen with every colour in the save area (and black around it), and the same screen with
// something also on the rows a picture file leaves out.
image testscreen(bool outside) {
  image s = convert::blank(640, 350);
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++) {
      const bool inside = y >= 15 && y <= 335;
      if (inside || outside) s.at(x, y) = static_cast<std::uint8_t>((x / 3 + y * 5 + (x * y) % 7) % 16);
    }
  return s;
}

// The save area of a screen, the rest black.
image savearea(const image& s) {
  image out = s;
  for (int y = 0; y < 350; y++)
    if (y < 15 || y > 335)
      for (int x = 0; x < 640; x++) out.at(x, y) = 0;
  return out;
}

TEST(NearestColour, EachPaletteColourIsItself) {
  for (int i = 0; i < 16; i++) {
    const std::uint32_t c = pc::palette[i];
    EXPECT_EQ(convert::nearest(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF, 255), i) << "colour " << i;
  }
}

// Greys lie on the palette's grey axis 00, 55, AA, FF (colours 0, 8, 7, 15), at CIELAB lightness
// 0, 36.2, 69.6 and 100: a grey goes to the step its lightness is nearest. Dark colours that are as
// far from black as from their hue in RGB take the hue, as the eye does.
TEST(NearestColour, GreysHuesAndAlpha) {
  struct c {
    int r, g, b, a, want;
    const char* why;
  } cases[] = {
      {0x2C, 0x2C, 0x2C, 255, 0, "L* 18.0, below the middle of black and 55, 18.1"},
      {0x2D, 0x2D, 0x2D, 255, 8, "L* 18.5"},
      {0x7E, 0x7E, 0x7E, 255, 8, "L* 52.8, below the middle of 55 and AA, 52.9"},
      {0x7F, 0x7F, 0x7F, 255, 7, "L* 53.2"},
      {0x80, 0x80, 0x80, 255, 7, "mid-grey stays grey, not cyan"},
      {0xD3, 0xD3, 0xD3, 255, 7, "L* 84.6, below the middle of AA and FF, 84.8"},
      {0xD4, 0xD4, 0xD4, 255, 15, "L* 84.9"},
      {0x55, 0x00, 0x00, 255, 4, "dark red is red (4), which RGB distance ties with black"},
      {0x00, 0x00, 0x55, 255, 1, "dark blue is blue (1)"},
      {0x55, 0x55, 0x00, 255, 6, "dark olive is brown (6)"},
      {0x55, 0xAA, 0x55, 255, 2, "a mid green is green (2), not grey"},
      {0xFF, 0xFF, 0xFF, 127, 0, "alpha 127 is below half: black"},
      {0xFF, 0xFF, 0xFF, 128, 15, "alpha 128 counts the colour"},
      {0xAA, 0x55, 0x00, 0, 0, "fully transparent brown"},
  };
  for (const c& k : cases) EXPECT_EQ(convert::nearest(k.r, k.g, k.b, k.a), k.want) << k.why;
}

// Four pixels of a PNG of some colour type and depth, and the colours they must come to.
struct pngcase {
  const char* name;
  int type, depth;
  std::vector<std::uint8_t> samples;
  std::vector<std::uint8_t> trns;
  std::vector<int> want;
};

// Each PNG converted to a picture: pixel i lands at screen (i, 15), black ones without a record.
void expectcolours(const std::vector<pngcase>& cases) {
  const std::string dir = harness::freshdir();
  // The palette of the palette images: black, red, light cyan and white.
  const std::vector<std::uint32_t> pal = {0x000000, 0xAA0000, 0x55FFFF, 0xFFFFFF};
  for (const pngcase& k : cases) {
    companions::writepng(dir + "/in.png", 4, 1, k.type, k.depth, k.samples,
                         k.type == PNG_COLOR_TYPE_PALETTE ? pal : std::vector<std::uint32_t>{}, k.trns);
    const companions::result r = companions::convert({"--crop", "in.png", "out.pcs"}, dir);
    ASSERT_EQ(r.status, 0) << k.name << ": " << r.err;
    std::string want;
    for (int i = 0; i < 4; i++)
      if (const int z = k.want[static_cast<std::size_t>(i)]) want += harness::rec(i, 15, z);
    want += harness::picend;
    EXPECT_EQ(hexbytes(harness::readfile(dir + "/out.pcs")), hexbytes(want)) << k.name;
  }
}

// PNGs of every colour type and depth read to the same colour indexes: black, red, light cyan and
// a fourth pixel that is transparent where the image has alpha, else white; the greys 00, 80, 55, FF.
TEST(ConvertPng, EveryKindOfPngMapsToTheSameColours) {
  expectcolours({
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}, {}, {0, 4, 11, 15}},
      {"palette 2 with tRNS", PNG_COLOR_TYPE_PALETTE, 2, {0, 1, 2, 3}, {255, 255, 255, 0}, {0, 4, 11, 0}},
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 0xAA, 0, 0, 0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}, {0, 4, 11, 15}},
      {"rgba 8",
       PNG_COLOR_TYPE_RGBA,
       8,
       {0, 0, 0, 255, 0xAA, 0, 0, 255, 0x55, 0xFF, 0xFF, 128, 0xFF, 0xFF, 0xFF, 127},
       {},
       {0, 4, 11, 0}},
      {"grey 8", PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80, 0x55, 0xFF}, {}, {0, 7, 8, 15}},
      {"grey 4", PNG_COLOR_TYPE_GRAY, 4, {0x0, 0x8, 0x5, 0xF}, {}, {0, 7, 8, 15}},  // 8 is 88, nearest AA
      {"grey alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 255, 0x80, 255, 0x55, 255, 0xFF, 0}, {}, {0, 7, 8, 0}},
  });
}

// A 16-bit PNG without a gAMA or sRGB chunk holds the same sRGB values as an 8-bit one. The shared
// PNG reader still lets libpng take such samples for linear light (55 55 comes out as 9B, mid-grey
// as BA), so this waits for it to set PNG_IMAGE_FLAG_16BIT_sRGB after png_image_begin_read.
TEST(ConvertPng, SixteenBitPngsAreReadAsSrgb) {
  expectcolours({
      {"rgb 16",
       PNG_COLOR_TYPE_RGB,
       16,
       {0, 0, 0, 0, 0, 0, 0xAA, 0xAA, 0, 0, 0, 0, 0x55, 0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {},
       {0, 4, 11, 15}},
      {"grey 16", PNG_COLOR_TYPE_GRAY, 16, {0, 0, 0x80, 0x80, 0x55, 0x55, 0xFF, 0xFF}, {}, {0, 7, 8, 15}},
  });
}

TEST(ConvertRoundTrip, PngToPictureToPngGivesTheSameFile) {
  const std::string dir = harness::freshdir();
  const image screen = testscreen(false);
  companions::writeindexes(dir + "/a.png", screen);
  ASSERT_EQ(companions::convert({"a.png", "a.pcs"}, dir).status, 0);
  ASSERT_EQ(companions::convert({"a.pcs", "b.png"}, dir).status, 0);
  EXPECT_EQ(bytediff(harness::readfile(dir + "/a.png"), harness::readfile(dir + "/b.png")), "");
  EXPECT_EQ(diff(companions::readindexes(dir + "/b.png"), screen), "");
  // The file holds a record for every pixel that is not black, in rows 15 to 335 only.
  long coloured = 0;
  for (std::uint8_t c : screen.index) coloured += c != 0;
  EXPECT_EQ(harness::readfile(dir + "/a.pcs").size(), static_cast<std::size_t>(5 * coloured + 5));
}

TEST(ConvertRoundTrip, RowsOutsideTheSaveAreaAreLeftOutOfAPicture) {
  const std::string dir = harness::freshdir();
  companions::writeindexes(dir + "/a.png", testscreen(true));
  ASSERT_EQ(companions::convert({"a.png", "a.pcs"}, dir).status, 0);
  ASSERT_EQ(companions::convert({"a.pcs", "b.png"}, dir).status, 0);
  EXPECT_EQ(diff(companions::readindexes(dir + "/b.png"), savearea(testscreen(true))), "");
}

TEST(ConvertRoundTrip, PictureToPngToPictureGivesTheSameBytes) {
  const std::string dir = harness::freshdir();
  // Every colour, at the corners of the save area and in long runs.
  std::string pcs;
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++) {
      const bool corner = (x == 0 || x == 639) && (y == 15 || y == 335);
      const int z = corner ? 15 : (y % 4 == 0 && x % 3 != 0) ? 1 + (x + y) % 15 : 0;
      if (z) pcs += harness::rec(x, y, z);
    }
  pcs += harness::picend;
  harness::writefile(dir + "/a.pcs", pcs);
  ASSERT_EQ(companions::convert({"a.pcs", "a.png"}, dir).status, 0);
  ASSERT_EQ(companions::convert({"a.png", "b.pcs"}, dir).status, 0);
  EXPECT_EQ(bytediff(pcs, harness::readfile(dir + "/b.pcs")), "");
}

// A picture the program saved converts to what its screen showed, and back to the same bytes.
TEST(ConvertProgramFiles, SavedPictureMatchesTheScreenAndComesBackByteForByte) {
  const std::string dir = harness::freshdir();
  // The snap comes at the name prompt, when the crosshair is off the screen.
  const harness::session s = harness::run(std::string(companions::drawing) + " F5 snap:" + dir + "/shown \"pic\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  ASSERT_TRUE(harness::exists(dir + "/pic.pcs"));
  ASSERT_EQ(companions::convert({"pic.pcs", "pic.png"}, dir).status, 0);
  const std::string raw = harness::readfile(dir + "/shown.raw");
  ASSERT_EQ(raw.size(), 640u * 350u);
  image shown = convert::blank(640, 350);
  shown.index.assign(raw.begin(), raw.end());
  const image png = companions::readindexes(dir + "/pic.png");
  EXPECT_EQ(diff(png, savearea(shown)), "");
  // The runner's own PNG of the same moment, in the save area.
  EXPECT_EQ(diff(savearea(companions::readindexes(dir + "/shown.png")), png), "");
  ASSERT_EQ(companions::convert({"pic.png", "again.pcs"}, dir).status, 0);
  EXPECT_EQ(bytediff(harness::readfile(dir + "/pic.pcs"), harness::readfile(dir + "/again.pcs")), "");
}

// A picture made from a PNG loads in the program to exactly the PNG's pixels.
TEST(ConvertProgramFiles, ConvertedPictureLoadsInTheProgram) {
  const std::string dir = harness::freshdir();
  companions::writeindexes(dir + "/in.png", testscreen(true));
  ASSERT_EQ(companions::convert({"in.png", "art.pcs"}, dir).status, 0);
  const harness::session s = harness::run("F6 \"art\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  // After F6 the crosshair is back; its 20 pixels are the only ones where the screen may differ.
  const image want = savearea(testscreen(true));
  int differ = 0;
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++)
      if (s.pixel(x, y) != want.at(x, y)) {
        differ++;
        EXPECT_LE(std::abs(x - 320) + std::abs(y - 175), 10) << "pixel (" << x << ", " << y << ") is " << s.pixel(x, y)
                                                             << ", the file has " << int(want.at(x, y));
      }
  EXPECT_LE(differ, 20);
}

TEST(ConvertBlock, CutBlockMatchesTheScreenAndComesBackByteForByte) {
  const std::string dir = harness::freshdir();
  // The cut box starts on the crosshair, at screen (430, 146) for plane (111, 41); Up grows it by
  // the speed, 10, to half-size 25. The snap at the name prompt shows the screen without the box.
  const harness::session s =
      harness::run(std::string(companions::drawing) + " F7 Enter Up*2 Enter snap:" + dir + "/shown \"blk\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  const std::string cat = harness::readfile(dir + "/blk.cat");
  ASSERT_GE(cat.size(), 8u);
  const int a = static_cast<std::uint8_t>(cat[0]) | static_cast<std::uint8_t>(cat[1]) << 8;
  ASSERT_EQ(a, 25);
  ASSERT_EQ(companions::convert({"blk.cat", "blk.png"}, dir).status, 0);
  const image png = companions::readindexes(dir + "/blk.png");
  ASSERT_EQ(png.w, 50);
  ASSERT_EQ(png.h, 37);
  // Columns 430 - 25 to 430 + 24, rows from 146 + 18 - 37 + 1 to 146 + 18.
  const std::string raw = harness::readfile(dir + "/shown.raw");
  image shown = convert::blank(50, 37);
  for (int y = 0; y < 37; y++)
    for (int x = 0; x < 50; x++)
      shown.at(x, y) = static_cast<std::uint8_t>(raw[static_cast<std::size_t>(128 + y) * 640 + 405 + x]);
  EXPECT_EQ(diff(png, shown), "");
  ASSERT_EQ(companions::convert({"blk.png", "again.cat"}, dir).status, 0);
  EXPECT_EQ(bytediff(cat, harness::readfile(dir + "/again.cat")), "");
}

TEST(ConvertBlock, RecordsCountUpwardFromTheBottomRow) {
  const std::string dir = harness::freshdir();
  // Half-size 5 is 10 x 7: colour 12 one column from the left and two rows above the bottom, that is
  // PNG row 4, is the record 01 00 02 00 0C.
  image b = convert::blank(10, 7);
  b.at(1, 4) = 12;
  b.at(9, 0) = 3;  // the top right: record 09 00 06 00 03, after it
  companions::writeindexes(dir + "/b.png", b);
  const companions::result r = companions::convert({"b.png", "b.cat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(hexbytes(harness::readfile(dir + "/b.cat")),
            "05 00 01 00 02 00 0C 09 00 06 00 03 E8 03 E8 03 E8 03 ");
  ASSERT_EQ(companions::convert({"b.cat", "c.png"}, dir).status, 0);
  EXPECT_EQ(diff(companions::readindexes(dir + "/c.png"), b), "");
}

// Cropped: the largest half-size up to 98 that the image fills, centred on it, the odd column or row
// to spare at the far end; a warning whenever something is cut off or filled in. An image of the
// exact size of a block keeps it, whatever its half-size.
TEST(ConvertBlock, ImageSizesChooseTheLargestBlock) {
  const std::string dir = harness::freshdir();
  struct c {
    int w, h;
    int a, left, top;  // the half-size and where the block's top left lies in the image
    bool warns;
  } cases[] = {
      {10, 7, 5, 0, 0, false},      {11, 7, 5, 0, 0, true},         {14, 9, 6, 1, 0, true},
      {10, 9, 5, 0, 1, true},       {12, 9, 6, 0, 0, false},        {312, 234, 156, 0, 0, false},
      {640, 350, 98, 222, 101, true}, {400, 30, 20, 180, 0, true},
      {9, 5, 5, 0, -1, true},  // smaller than the smallest block: centred on it, black around
  };
  for (const c& k : cases) {
    image in = convert::blank(k.w, k.h);
    for (int y = 0; y < k.h; y++)
      for (int x = 0; x < k.w; x++) in.at(x, y) = static_cast<std::uint8_t>(1 + (x * 7 + y * 3) % 15);
    companions::writeindexes(dir + "/in.png", in);
    const companions::result r = companions::convert({"--crop", "in.png", "out.cat"}, dir);
    ASSERT_EQ(r.status, 0) << k.w << " x " << k.h << ": " << r.err;
    EXPECT_EQ(!r.err.empty(), k.warns) << k.w << " x " << k.h << ": " << r.err;
    ASSERT_EQ(companions::convert({"out.cat", "out.png"}, dir).status, 0);
    const image out = companions::readindexes(dir + "/out.png");
    const int c = 2 * k.a, d = k.a * 3 / 2;
    image want = convert::blank(c, d);
    for (int y = 0; y < d; y++)
      for (int x = 0; x < c; x++)
        if (k.left + x >= 0 && k.left + x < k.w && k.top + y >= 0 && k.top + y < k.h)
          want.at(x, y) = in.at(k.left + x, k.top + y);
    EXPECT_EQ(diff(out, want), "") << k.w << " x " << k.h;
  }
}

TEST(ConvertBlock, ConvertedBlockPastesInTheProgram) {
  const std::string dir = harness::freshdir();
  image b = convert::blank(40, 30);  // half-size 20
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++) b.at(x, y) = static_cast<std::uint8_t>((x + 2 * y) % 16);
  companions::writeindexes(dir + "/b.png", b);
  ASSERT_EQ(companions::convert({"b.png", "tile.cat"}, dir).status, 0);
  // The paste box starts on the crosshair at screen (320, 175): columns 300-339, rows 175 + 15 - 29
  // to 175 + 15. After the paste the crosshair is back on; its pixels are all the difference.
  const harness::session s = harness::run("F8 Enter \"tile\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  int differ = 0;
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 40; x++)
      if (s.pixel(300 + x, 161 + y) != b.at(x, y)) {
        differ++;
        EXPECT_LE(std::abs(300 + x - 320) + std::abs(161 + y - 175), 10)
            << "block pixel (" << x << ", " << y << ") is " << s.pixel(300 + x, 161 + y) << ", not " << int(b.at(x, y));
      }
  EXPECT_LE(differ, 20);
}

TEST(ConvertPlacement, CroppedSizesGoToTheTopLeftOfTheSaveArea) {
  const std::string dir = harness::freshdir();
  struct c {
    int w, h;
    bool warns;
  } cases[] = {{3, 2, false}, {640, 321, false}, {641, 10, true}, {700, 400, true}, {20, 322, true}};
  for (const c& k : cases) {
    image in = convert::blank(k.w, k.h);
    for (int y = 0; y < k.h; y++)
      for (int x = 0; x < k.w; x++) in.at(x, y) = static_cast<std::uint8_t>((x + y) % 16);
    companions::writeindexes(dir + "/in.png", in);
    const companions::result r = companions::convert({"--crop", "in.png", "out.pcs"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(!r.err.empty(), k.warns) << k.w << " x " << k.h << ": " << r.err;
    ASSERT_EQ(companions::convert({"out.pcs", "out.png"}, dir).status, 0);
    image want = convert::blank(640, 350);
    for (int y = 0; y < k.h && y < 321; y++)
      for (int x = 0; x < k.w && x < 640; x++) want.at(x, 15 + y) = in.at(x, y);
    EXPECT_EQ(diff(companions::readindexes(dir + "/out.png"), want), "") << k.w << " x " << k.h;
  }
}

TEST(ConvertPicture, RecordsOutsideTheSaveAreaAreSkippedAndColoursKeepTheirLowBits) {
  const std::string dir = harness::freshdir();
  const std::string pcs = std::string("\x0A\x00\x14\x00\x04", 5)     // (10, 20) colour 4
                          + std::string("\x80\x02\x14\x00\x04", 5)   // x 640: off the screen
                          + std::string("\x05\x00\x0E\x00\x04", 5)   // row 14: outside the save area
                          + std::string("\x05\x00\x50\x01\x04", 5)   // row 336
                          + std::string("\xFF\xFF\x14\x00\x04", 5)   // x -1
                          + std::string("\x0B\x00\x14\x00\x1C", 5)   // colour byte 1C: the EGA keeps C
                          + std::string("\xE8\x03\x00\x00\x07", 5)   // x 1000 ends it, whatever y and z
                          + std::string("\x0C\x00\x14\x00\x04", 5);  // never read
  harness::writefile(dir + "/p.pcs", pcs);
  const companions::result r = companions::convert({"p.pcs", "p.png"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  image want = convert::blank(640, 350);
  want.at(10, 20) = 4;
  want.at(11, 20) = 12;
  EXPECT_EQ(diff(companions::readindexes(dir + "/p.png"), want), "");
}

TEST(ConvertExtensions, AreMatchedWithoutRegardToCase) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/A.PCS", std::string("\x0A\x00\x14\x00\x04\xE8\x03\xE8\x03\x00", 10));
  ASSERT_EQ(companions::convert({"A.PCS", "B.Png"}, dir).status, 0);
  const companions::result r = companions::convert({"B.Png", "C.Cat"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(companions::readindexes(dir + "/B.Png").at(10, 20), 4);
  EXPECT_TRUE(harness::exists(dir + "/C.Cat"));
}

// Each fails with a message naming the file, a non-zero exit, and nothing written.
TEST(ConvertErrors, DamagedInputsLeaveNoOutput) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/good.pcs", std::string("\x0A\x00\x14\x00\x04\xE8\x03\xE8\x03\x00", 10));
  harness::writefile(dir + "/short.pcs", std::string("\x0A\x00\x14\x00\x04\xE8\x03", 7));
  harness::writefile(dir + "/noend.pcs", std::string("\x0A\x00\x14\x00\x04", 5));
  harness::writefile(dir + "/garbage.pcs", "This is not a picture, only some text in a file.\n");
  harness::writefile(dir + "/empty.pcs", "");
  harness::writefile(dir + "/badhead.cat", std::string("\x00\x00\xE8\x03\xE8\x03\xE8\x03", 8));
  harness::writefile(dir + "/noend.cat", std::string("\x05\x00\x01\x00\x02\x00\x0C", 7));
  harness::writefile(dir + "/text.png", "Not a PNG at all.\n");
  companions::writeindexes(dir + "/whole.png", convert::blank(16, 16));
  const std::string whole = harness::readfile(dir + "/whole.png");
  harness::writefile(dir + "/cut.png", whole.substr(0, whole.size() / 2));
  harness::writefile(dir + "/picture.bmp", "BM");
  const std::vector<std::string> inputs = {"good.pcs", "short.pcs", "noend.pcs", "garbage.pcs", "empty.pcs",
                                           "badhead.cat", "noend.cat", "text.png", "whole.png", "cut.png",
                                           "picture.bmp"};
  struct c {
    std::vector<std::string> args;
    const char* says;  // part of the message
  } cases[] = {
      {{"missing.pcs", "out.png"}, "missing.pcs: No such file"},
      {{"missing.png", "out.pcs"}, "missing.png: No such file"},
      {{"short.pcs", "out.png"}, "short.pcs: not a complete picture file"},
      {{"noend.pcs", "out.png"}, "noend.pcs: not a complete picture file: ends before its end record"},
      {{"garbage.pcs", "out.png"}, "garbage.pcs: not a complete picture file"},
      {{"empty.pcs", "out.png"}, "empty.pcs: not a complete picture file"},
      {{"badhead.cat", "out.png"}, "badhead.cat: not a complete block file: gives the half-size 0"},
      {{"noend.cat", "out.png"}, "noend.cat: not a complete block file"},
      {{"text.png", "out.pcs"}, "text.png: not an image of a known format (PNG, JPEG, GIF, BMP or WebP)"},
      {{"cut.png", "out.cat"}, "cut.png: damaged PNG file"},
      {{"picture.bmp", "out.pcs"}, "picture.bmp: damaged BMP file"},
      {{"whole.png", "out.jpg"}, "out.jpg: unknown extension"},
      {{"good.pcs", "out.cat"}, "cannot make .cat from .pcs: convert one of the two to .png first"},
      {{"whole.png", "out.png"}, "cannot make an image from an image: one of the two must be a picture (.pcs) or block (.cat)"},
      {{"picture.bmp", "out.png"}, "cannot make an image from an image"},
      {{"good.pcs", "nowhere/out.png"}, "nowhere/out.png"},
      {{"whole.png", "nowhere/out.pcs"}, "nowhere/out.pcs"},
  };
  for (const c& k : cases) {
    const companions::result r = companions::convert(k.args, dir);
    const std::string what = k.args[0] + " -> " + k.args[1];
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << what << ": said " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": said " << r.err;
    EXPECT_EQ(companions::others(dir, inputs), std::vector<std::string>{}) << what << " left files";
  }
}

TEST(ConvertCommandLine, HelpVersionAndUnknownOptions) {
  const std::string dir = harness::freshdir();
  companions::expecthelpandversion(companions::convert, "tintora-convert", "Usage: tintora-convert [OPTION]... IN OUT\n", dir);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--colour", "a.pcs", "b.png"}, {"a.pcs"}, {"a.pcs", "b.png", "c.png"}}) {
    const companions::result r = companions::convert(args, dir);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("tintora-convert: ", 0), 0u) << r.err;
  }
}

}  // namespace
