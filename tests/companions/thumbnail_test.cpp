// tintora-convert --thumbnail, as a file manager's thumbnailer runs it: the 4:3 shape of pictures
// and blocks at the size asked for, solid colours exact and thin lines kept, files the program wrote,
// and damaged files refused without an image.
#include <gtest/gtest.h>
#include <algorithm>
#include "host/display.h"
#include "host/png.h"
#include "tests/companions/companions.h"
#include "tests/harness.h"

namespace {

using convert::image;

struct rgbimage {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

rgbimage readpng(const std::string& path) {
  rgbimage i;
  std::string error;
  EXPECT_TRUE(png::readrgba(path, i.rgba, i.w, i.h, error)) << path << ": " << error;
  return i;
}

image filled(int w, int h, std::uint8_t colour) {
  image i = convert::blank(w, h);
  std::fill(i.index.begin(), i.index.end(), colour);
  return i;
}

// Each file's thumbnail keeps the shape the monitor gave it, the longer side the size asked for: a
// picture is the whole 4:3 screen; a block of half-size a is 2a x 1.5a EGA pixels, each 35 wide for
// 48 high. The output is a PNG whatever its name, as thumbnailers name it, and the input is known by
// its contents where its name does not tell.
TEST(Thumbnail, ShapeAndSizeOfPicturesAndBlocks) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/red.pcs", convert::writepicture(filled(640, 350, 4)));
  for (int a : {5, 98, 156}) harness::writefile(dir + "/b" + std::to_string(a) + ".cat", convert::writeblock(filled(2 * a, a * 3 / 2, 2), a));
  // Under names that do not tell, as a file manager that knew them by their first bytes passes them.
  harness::writefile(dir + "/red", harness::readfile(dir + "/red.pcs"));
  harness::writefile(dir + "/b98", harness::readfile(dir + "/b98.cat"));
  struct c {
    const char* file;
    int size, w, h;
    std::uint32_t inside;
  } cases[] = {
      {"red.pcs", 256, 256, 192, 0xAA0000},   {"red.pcs", 128, 128, 96, 0xAA0000},
      {"red.pcs", 1024, 1024, 768, 0xAA0000}, {"red.pcs", 1, 1, 1, 0x9C0000},  // 321 rows of 350 red
      {"b5.cat", 128, 128, 123, 0x00AA00},     // 350 : 336 across to down
      {"b98.cat", 256, 249, 256, 0x00AA00},    // 6860 : 7056
      {"b156.cat", 256, 249, 256, 0x00AA00},   // 10920 : 11232
      {"b156.cat", 2048, 1991, 2048, 0x00AA00},
      {"red", 256, 256, 192, 0xAA0000},       {"b98", 256, 249, 256, 0x00AA00},
  };
  for (const c& k : cases) {
    const std::string what = std::string(k.file) + " at " + std::to_string(k.size);
    const companions::result r = companions::convert({"--thumbnail", std::to_string(k.size), k.file, "thumb"}, dir);
    ASSERT_EQ(r.status, 0) << what << ": " << r.err;
    EXPECT_EQ(r.err, "") << what;
    const rgbimage t = readpng(dir + "/thumb");
    ASSERT_EQ(t.w, k.w) << what;
    ASSERT_EQ(t.h, k.h) << what;
    // A block is coloured to its edges; a picture's rows 15-335 are red, the message and legend
    // rows above and below black.
    const bool picture = k.file[0] == 'r';
    EXPECT_EQ(t.at(t.w / 2, t.h / 2), k.inside) << what;
    if (t.h == 1) continue;
    EXPECT_EQ(t.at(0, 0), picture ? 0u : k.inside) << what;
    EXPECT_EQ(t.at(t.w - 1, t.h - 1), picture ? 0u : k.inside) << what;
    if (picture) {
      EXPECT_EQ(t.at(0, t.h * 20 / 350), 0xAA0000u) << what;
      EXPECT_EQ(t.at(t.w - 1, t.h * 330 / 350), 0xAA0000u) << what;
    }
  }
}

// Shrunk, every EGA pixel counts by its share: at 128 across, each thumbnail column is five screen
// columns, and a white line one pixel wide gives its column a fifth of white, where picking pixels
// would lose it or show it whole.
TEST(Thumbnail, ThinLinesShowByTheirShare) {
  const std::string dir = harness::freshdir();
  image screen = convert::blank(640, 350);
  for (int y = 15; y <= 335; y++) screen.at(7, y) = 15;
  harness::writefile(dir + "/line.pcs", convert::writepicture(screen));
  ASSERT_EQ(companions::convert({"--thumbnail", "128", "line.pcs", "line.png"}, dir).status, 0);
  const rgbimage t = readpng(dir + "/line.png");
  ASSERT_EQ(t.w, 128);
  for (int y : {10, 48, 85}) {
    EXPECT_EQ(t.at(0, y), 0u) << "row " << y;
    EXPECT_EQ(t.at(1, y), (255u + 2) / 5 * 0x010101u) << "row " << y;
    EXPECT_EQ(t.at(2, y), 0u) << "row " << y;
  }
}

// A picture and a block the program saved show what its screen showed, as the monitor did.
TEST(Thumbnail, FilesTheProgramWrote) {
  const std::string dir = harness::freshdir();
  const harness::session s = harness::run(std::string(companions::drawing) + " F5 snap:" + dir + "/shown \"pic\" Enter" +
                                              " F7 Enter Up*2 Enter \"blk\" Enter",
                                          dir);
  ASSERT_EQ(s.status, 0) << s.err;
  std::string raw = harness::readfile(dir + "/shown.raw");
  ASSERT_EQ(raw.size(), 640u * 350u);
  for (std::size_t i = 0; i < raw.size(); i++)
    if (i / 640 < 15 || i / 640 > 335) raw[i] = 0;  // the rows a picture file leaves out
  // The block of half-size 25 cut at screen (430, 146): columns 405-454, rows 128-164.
  std::string block;
  for (int y = 128; y <= 164; y++) block += raw.substr(static_cast<std::size_t>(y) * 640 + 405, 50);
  struct c {
    const char* file;
    const std::string& indexes;
    int w, h;
  } cases[] = {{"pic.pcs", raw, 640, 350}, {"blk.cat", block, 50, 37}};
  for (const c& k : cases) {
    ASSERT_EQ(companions::convert({"--thumbnail", "256", k.file, "t.png"}, dir).status, 0) << k.file;
    int w = 0, h = 0;
    display::thumbsize(k.w, k.h, 256, w, h);
    const std::vector<std::uint8_t> want =
        display::shown(reinterpret_cast<const std::uint8_t*>(k.indexes.data()), k.w, k.h, w, h);
    const rgbimage t = readpng(dir + "/t.png");
    ASSERT_EQ(t.w, w) << k.file;
    ASSERT_EQ(t.h, h) << k.file;
    int differ = 0;
    for (std::size_t i = 0; i < want.size() / 3; i++)
      for (int j = 0; j < 3; j++) differ += t.rgba[4 * i + j] != want[3 * i + j];
    EXPECT_EQ(differ, 0) << k.file;
  }
}

// Damaged files give no image and a non-zero exit, as converting them does; a bad size or another
// option is a usage error.
TEST(Thumbnail, DamagedFilesAndBadSizesGiveNoImage) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/good.pcs", std::string("\x0A\x00\x14\x00\x04\xE8\x03\xE8\x03\x00", 10));
  harness::writefile(dir + "/noend.pcs", std::string("\x0A\x00\x14\x00\x04", 5));
  harness::writefile(dir + "/readme.pcs", "This is not a picture, only some text in a file.\n");
  harness::writefile(dir + "/readme.cat", "Nor is this a block.\n");
  harness::writefile(dir + "/noend.cat", std::string("\x05\x00\x01\x00\x02\x00\x0C", 7));
  harness::writefile(dir + "/photo.png", "");
  const std::vector<std::string> inputs = {"good.pcs", "noend.pcs", "readme.pcs", "readme.cat", "noend.cat", "photo.png"};
  struct c {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--thumbnail", "128", "noend.pcs", "out.png"}, 1, "noend.pcs: not a complete picture file: ends before its end record"},
      {{"--thumbnail", "128", "readme.pcs", "out.png"}, 1, "readme.pcs: not a complete picture file"},
      {{"--thumbnail", "128", "readme.cat", "out.png"}, 1, "readme.cat: not a complete block file: gives the half-size 28494"},
      {{"--thumbnail", "128", "noend.cat", "out.png"}, 1, "noend.cat: not a complete block file"},
      {{"--thumbnail", "128", "missing.cat", "out.png"}, 1, "missing.cat: No such file"},
      {{"--thumbnail", "128", "photo.png", "out.png"}, 1,
       "photo.png: neither a complete block file (ends before its half-size) nor a complete picture file (ends before its end record (offset 0))"},
      {{"--thumbnail", "128", "good.pcs", "nowhere/out.png"}, 1, "nowhere/out.png"},
      {{"--thumbnail", "0", "good.pcs", "out.png"}, 2, "--thumbnail 0: expected a size of 1 to 2048"},
      {{"--thumbnail", "2049", "good.pcs", "out.png"}, 2, "--thumbnail 2049: expected a size"},
      {{"--thumbnail", "big", "good.pcs", "out.png"}, 2, "--thumbnail big: expected a size"},
      {{"--thumbnail", "128", "--display", "good.pcs", "out.png"}, 2, "--thumbnail takes no other option"},
  };
  for (const c& k : cases) {
    const std::vector<std::string>& args = k.args;
    std::string what;
    for (const std::string& a : args) what += a + " ";
    const companions::result r = companions::convert(args, dir);
    EXPECT_EQ(r.status, k.status) << what;
    EXPECT_NE(r.err.find(k.says), std::string::npos) << what << ": said " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << ": said " << r.err;
    EXPECT_EQ(companions::others(dir, inputs), std::vector<std::string>{}) << what << " left files";
  }
}

}  // namespace
