// tintora-convert on images from elsewhere: each format read, fitting that keeps shapes round on the
// 4:3 screen, dithering (neighbouring colours on a gradient, the blurred difference on photos a
// Debian package ships), block half-sizes that can be pasted, and the 4:3 display PNG.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>
#include <algorithm>
#include <set>
#include "convert/fit.h"
#include "host/display.h"
#include "host/png.h"
#include "pc/machine.h"
#include "tests/companions/companions.h"
#include "tests/harness.h"

namespace {

using convert::image;

// An RGB image of w x h through GdkPixbuf, whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
template <class F>
GdkPixbuf* makepixbuf(int w, int h, F colour) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  const int stride = gdk_pixbuf_get_rowstride(p);
  guchar* px = gdk_pixbuf_get_pixels(p);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const std::uint32_t c = colour(x, y);
      guchar* at = px + y * stride + x * 3;
      at[0] = static_cast<guchar>(c >> 16);
      at[1] = static_cast<guchar>(c >> 8);
      at[2] = static_cast<guchar>(c);
    }
  return p;
}

template <class F>
void saveimage(const std::string& path, const char* type, int w, int h, F colour) {
  GdkPixbuf* p = makepixbuf(w, h, colour);
  GError* e = nullptr;
  const bool ok = std::string(type) == "jpeg" ? gdk_pixbuf_save(p, path.c_str(), type, &e, "quality", "95", nullptr)
                                              : gdk_pixbuf_save(p, path.c_str(), type, &e, nullptr);
  g_object_unref(p);
  ASSERT_TRUE(ok) << path << ": " << (e ? e->message : "");
  if (e) g_error_free(e);
}

image readpicture(const std::string& path) {
  image screen;
  std::string error;
  EXPECT_TRUE(convert::readpicture(harness::readfile(path), screen, error)) << path << ": " << error;
  return screen;
}

// Four squares of 8 x 8 in red, light green, light blue and yellow.
std::uint32_t quadrants(int x, int y) {
  static const std::uint32_t c[4] = {0xAA0000, 0x55FF55, 0x5555FF, 0xFFFF55};
  return c[(y / 8) * 2 + x / 8];
}
const int quadrantindex[4] = {4, 10, 9, 14};

TEST(ConvertImages, EachFormatIsRead) {
  const std::string dir = harness::freshdir();
  struct c {
    const char* name;
    const char* type;  // GdkPixbuf's saver, or null for a file written here
    bool exact;        // every pixel, or only the middle of each square (lossy JPEG and WebP smear the edges)
  } cases[] = {{"a.png", "png", true}, {"a.jpg", "jpeg", false}, {"a.bmp", "bmp", true}, {"a.webp", "webp", false},
               {"a.gif", nullptr, true}, {"top.bmp", nullptr, true}};
  // A GIF of 16 x 16 in the same squares: a four-colour table and its LZW codes, which here are
  // written as 3-bit codes with a clear code before every second pixel, so the table never grows.
  std::string gif = std::string("GIF89a\x10\x00\x10\x00\x81\x00\x00", 13);
  for (std::uint32_t col : {0xAA0000u, 0x55FF55u, 0x5555FFu, 0xFFFF55u})
    gif += {static_cast<char>(col >> 16), static_cast<char>(col >> 8), static_cast<char>(col)};
  gif += std::string("\x2C\x00\x00\x00\x00\x10\x00\x10\x00\x00\x02", 11);
  std::string data;
  std::uint32_t bits = 0;
  int nbits = 0;
  auto code = [&](int v) {
    bits |= static_cast<std::uint32_t>(v) << nbits;
    nbits += 3;
    while (nbits >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      nbits -= 8;
    }
  };
  for (int i = 0; i < 256; i++) {
    if (i % 2 == 0) code(4);  // clear
    const int x = i % 16, y = i / 16;
    code((y / 8) * 2 + x / 8);
  }
  code(5);  // end of information
  if (nbits) data += static_cast<char>(bits & 0xFF);
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    gif += static_cast<char>(block.size());
    gif += block;
  }
  gif += std::string("\x00\x3B", 2);
  harness::writefile(dir + "/a.gif", gif);
  // A BMP whose height is negative: its rows go from the top down, as many programs write them.
  auto le = [](std::uint32_t v, int n) {
    std::string b;
    for (int i = 0; i < n; i++) b += static_cast<char>(v >> (8 * i));
    return b;
  };
  std::string top = "BM" + le(54 + 16 * 16 * 3, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(16, 4) +
                    le(static_cast<std::uint32_t>(-16), 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(16 * 16 * 3, 4) +
                    le(2835, 4) + le(2835, 4) + le(0, 4) + le(0, 4);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const std::uint32_t c = quadrants(x, y);
      top += {static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16)};
    }
  harness::writefile(dir + "/top.bmp", top);
  for (const c& k : cases) {
    if (k.type) saveimage(dir + "/" + k.name, k.type, 16, 16, quadrants);
    const companions::result r = companions::convert({"--crop", k.name, "out.pcs"}, dir);
    ASSERT_EQ(r.status, 0) << k.name << ": " << r.err;
    const image screen = readpicture(dir + "/out.pcs");
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        const bool middle = x % 8 >= 2 && x % 8 < 6 && y % 8 >= 2 && y % 8 < 6;
        if (k.exact || middle) {
          EXPECT_EQ(screen.at(x, 15 + y), quadrantindex[(y / 8) * 2 + x / 8]) << k.name << " at " << x << ", " << y;
        }
      }
  }
  // Bytes of no known format say which formats are known.
  harness::writefile(dir + "/a.tif", "II*\0 a TIFF is not among them");
  const companions::result r = companions::convert({"a.tif", "out.pcs"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tintora-convert: a.tif: not an image of a known format (PNG, JPEG, GIF, BMP or WebP)\n");
}

// The rows and columns of the screen that hold colour 15, as first and last.
struct extent {
  int x0 = 640, x1 = -1, y0 = 350, y1 = -1;
};
extent whitearea(const image& s) {
  extent e;
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++)
      if (s.at(x, y) == 15) {
        e.x0 = std::min(e.x0, x);
        e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y);
        e.y1 = std::max(e.y1, y);
      }
  return e;
}

// A white disc on grey in an 800 x 600 photo fills 587 x 321 of the picture area, centred; on the
// 4:3 screen a row is 48/35 as tall as a column is wide, so the disc's rows times that are its
// columns: round.
TEST(ConvertFit, APhotoOf4By3KeepsCirclesRound) {
  const std::string dir = harness::freshdir();
  saveimage(dir + "/disc.png", "png", 800, 600, [](int x, int y) {
    const int dx = x - 400, dy = y - 300;
    return dx * dx + dy * dy <= 200 * 200 ? 0xFFFFFFu : 0x555555u;
  });
  for (const std::vector<std::string>& how : {std::vector<std::string>{}, {"--fit"}}) {
    std::vector<std::string> args = how;
    args.insert(args.end(), {"disc.png", "disc.pcs"});
    const companions::result r = companions::convert(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const image screen = readpicture(dir + "/disc.pcs");
    const extent e = whitearea(screen);
    const double across = e.x1 - e.x0 + 1, down = (e.y1 - e.y0 + 1) * 48.0 / 35.0;
    EXPECT_NEAR(across / down, 1.0, 0.01) << across << " columns, " << e.y1 - e.y0 + 1 << " rows";
    EXPECT_NEAR(across, 400.0 * 587 / 800, 2);
    EXPECT_NEAR((e.x0 + e.x1) / 2.0, 319.5, 1);
    EXPECT_NEAR((e.y0 + e.y1) / 2.0, 15 + 160, 1);
    // The grey fills columns 26 to 612 of the picture area, black beside it.
    EXPECT_EQ(screen.at(25, 175), 0);
    EXPECT_EQ(screen.at(26, 175), 8);
    EXPECT_EQ(screen.at(612, 175), 8);
    EXPECT_EQ(screen.at(613, 175), 0);
  }
}

// With --crop the image keeps its pixels, cut at the picture area.
TEST(ConvertFit, CropKeepsPixelsAndExactSizesMapPixelForPixel) {
  const std::string dir = harness::freshdir();
  auto pattern = [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x0000AAu; };
  saveimage(dir + "/big.png", "png", 700, 400, pattern);
  saveimage(dir + "/area.png", "png", 640, 321, pattern);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--crop", "big.png", "p.pcs"}, {"area.png", "p.pcs"}}) {
    const companions::result r = companions::convert(args, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const image screen = readpicture(dir + "/p.pcs");
    int wrong = 0;
    for (int y = 0; y < 321; y++)
      for (int x = 0; x < 640; x++) wrong += screen.at(x, 15 + y) != ((x + y) % 2 ? 15 : 1);
    EXPECT_EQ(wrong, 0) << args[0];
  }
}

// A grey ramp, dithered: each column holds only the two greys its own grey lies between.
TEST(ConvertDither, AGradientUsesNeighbouringColoursOnly) {
  const std::string dir = harness::freshdir();
  auto grey = [](int x) { return x * 255 / 639; };
  saveimage(dir + "/ramp.png", "png", 640, 321, [&](int x, int) {
    const std::uint32_t g = static_cast<std::uint32_t>(grey(x));
    return g << 16 | g << 8 | g;
  });
  const int steps[4] = {0, 8, 7, 15};  // 00, 55, AA, FF
  for (const char* method : {"ordered", "diffuse"}) {
    const companions::result r = companions::convert({"--dither", method, "ramp.png", "ramp.pcs"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const image screen = readpicture(dir + "/ramp.pcs");
    std::set<int> used;
    for (int x = 0; x < 640; x++) {
      const int lower = std::min(grey(x) / 0x55, 2);
      for (int y = 15; y <= 335; y++) {
        const int c = screen.at(x, y);
        used.insert(c);
        EXPECT_TRUE(c == steps[lower] || c == steps[lower + 1])
            << method << ": colour " << c << " at column " << x << " of grey " << grey(x);
        if (c != steps[lower] && c != steps[lower + 1]) return;
      }
    }
    EXPECT_EQ(used, (std::set<int>{0, 7, 8, 15})) << method;
  }
}

// Photographs a Debian package ships, fitted and dithered: after a blur of 1.5 pixels they differ
// from the photo by at most 0.025 diffused and 0.035 in the ordered pattern (root mean square of r,
// g, b from 0 to 1), where the nearest colours alone differ by far more; both keep the photo's
// colours, a dozen or more of the sixteen.
TEST(ConvertDither, DitheredPhotosLookLikeThePhotos) {
  const std::string dir = harness::freshdir();
  const std::string photos = "/usr/share/doc/labelme-examples/examples/";
  struct method {
    const char* name;
    double most;  // the blurred difference at most; for none, the least the others beat by half
  };
  const method methods[] = {{"none", 0}, {"diffuse", 0.025}, {"ordered", 0.035}};
  for (const char* name : {"bbox_detection/data_annotated/2011_000003.jpg", "bbox_detection/data_annotated/2011_000006.jpg",
                           "bbox_detection/data_annotated/2011_000025.jpg", "classification/data_annotated/0001.jpg",
                           "classification/data_annotated/0002.jpg"}) {
    const std::string path = photos + name;
    convert::rgba source;
    std::string error;
    ASSERT_TRUE(convert::readimage(harness::readfile(path), source, error)) << path << ": " << error;
    convert::rect where;
    const convert::rgbimage fitted = convert::fitinto(source, 640, 321, where);
    double nearest = 0;
    for (const method& m : methods) {
      SCOPED_TRACE(std::string(name) + ", " + m.name);
      const companions::result r = companions::convert({"--fit", "--dither", m.name, path, "photo.pcs"}, dir);
      ASSERT_EQ(r.status, 0) << r.err;
      const image screen = readpicture(dir + "/photo.pcs");
      image area = convert::blank(640, 321);
      std::copy(screen.index.begin() + 15 * 640, screen.index.begin() + 336 * 640, area.index.begin());
      const double rmse = convert::blurredrmse(fitted, area, where.x, where.y, where.w, where.h);
      if (m.most == 0) {
        nearest = rmse;
        continue;
      }
      EXPECT_LE(rmse, m.most);
      EXPECT_GT(nearest, 2 * rmse);
      const std::set<int> used(area.index.begin(), area.index.end());
      EXPECT_GE(used.size(), 12u);
    }
  }
}

TEST(ConvertHalf, BlocksPasteAfterFiveMovesAndOtherHalfSizesAreChecked) {
  const std::string dir = harness::freshdir();
  saveimage(dir + "/wide.png", "png", 400, 300, [](int x, int y) { return (x / 20 + y / 20) % 2 ? 0xFFFF55u : 0xAA00AAu; });
  struct c {
    std::vector<std::string> args;
    int status, a;
    const char* says;
  } cases[] = {
      {{"wide.png", "b.cat"}, 0, 98, ""},
      {{"--half", "40", "wide.png", "b.cat"}, 0, 40, ""},
      {{"--half", "120", "wide.png", "b.cat"}, 0, 120,
       "tintora-convert: warning: b.cat: a block of half-size 120 pastes only with the crosshair in screen columns "
       "121 to 511 and rows 147 to 220\n"},
      {{"--half", "157", "wide.png", "b.cat"}, 2, 0,
       "tintora-convert: --half 157: a block of that half-size cannot be pasted anywhere (half-sizes 5 to 156 can) "
       "(try 'tintora-convert --help')\n"},
      {{"--half", "4", "wide.png", "b.cat"}, 2, 0, nullptr},
      {{"--half", "x", "wide.png", "b.cat"}, 2, 0, nullptr},
      {{"--half", "40", "wide.png", "b.pcs"}, 2, 0, nullptr},
  };
  for (const c& k : cases) {
    std::remove((dir + "/b.cat").c_str());
    const companions::result r = companions::convert(k.args, dir);
    EXPECT_EQ(r.status, k.status) << k.args[1] << ": " << r.err;
    if (k.says) {
      EXPECT_EQ(r.err, k.says) << k.args[1];
    }
    if (k.status) {
      EXPECT_FALSE(harness::exists(dir + "/b.cat"));
      continue;
    }
    const std::string cat = harness::readfile(dir + "/b.cat");
    ASSERT_GE(cat.size(), 2u);
    EXPECT_EQ(static_cast<std::uint8_t>(cat[0]) | static_cast<std::uint8_t>(cat[1]) << 8, k.a) << k.args[1];
  }
  // The default block pastes after five moves up from the start, its top row at 175 - 50 - 73.
  ASSERT_EQ(companions::convert({"wide.png", "tile.cat"}, dir).status, 0);
  image block;
  std::string error;
  ASSERT_TRUE(convert::readblock(harness::readfile(dir + "/tile.cat"), block, error)) << error;
  ASSERT_EQ(block.w, 196);
  ASSERT_EQ(block.h, 147);
  const harness::session s = harness::run("F8 Up*5 Enter \"tile\" Enter", dir);
  ASSERT_EQ(s.status, 0) << s.err;
  int differ = 0;
  for (int y = 0; y < 147; y++)
    for (int x = 0; x < 196; x++) differ += s.pixel(320 - 98 + x, 125 + 73 - 146 + y) != block.at(x, y);
  EXPECT_LE(differ, 20);
}

// The monitor's picture: 1280 x 960, each screen column two image columns, and each screen row
// about 2.74 image rows of its colour, mixed with the next only on the one row they share.
TEST(ConvertDisplay, PicturesAsTheMonitorShowedThem) {
  const std::string dir = harness::freshdir();
  image screen = convert::blank(640, 350);
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++) screen.at(x, y) = static_cast<std::uint8_t>(y % 2 ? 15 : 1);
  harness::writefile(dir + "/p.pcs", convert::writepicture(screen));
  const companions::result r = companions::convert({"--display", "p.pcs", "p.png"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(png::readrgba(dir + "/p.png", rgba, w, h, error)) << error;
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 960);
  auto at = [&](int x, int y) {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
    return static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  // Screen row 15 (white) covers image rows 41.1 to 43.9, row 16 (blue) 43.9 to 46.6.
  EXPECT_EQ(at(0, 40), 0x000000u);
  EXPECT_EQ(at(0, 42), 0xFFFFFFu);
  EXPECT_EQ(at(1279, 42), 0xFFFFFFu);
  EXPECT_EQ(at(0, 44), 0x0000AAu);
  EXPECT_EQ(at(0, 45), 0x0000AAu);
  // Image row 43 spans screen rows 15.68 to 16.04: 310/350 of it white, the rest blue (00 00 AA).
  EXPECT_EQ(at(0, 43), static_cast<std::uint32_t>((255 * 310 + 175) / 350 * 0x10101 - (255 * 310 + 175) / 350 +
                                                   (255 * 310 + 170 * 40 + 175) / 350));
}

// Pictures and blocks made in every mode load in the program to exactly the pixels of the file; the
// crosshair (after F6) or the paste box's crosshair (after F8) is all the difference.
TEST(ConvertModes, PicturesAndBlocksOfEachModeLoadInTheProgram) {
  const std::string dir = harness::freshdir();
  const std::string photo = "/usr/share/doc/labelme-examples/examples/classification/data_annotated/0001.jpg";
  const std::vector<std::vector<std::string>> modes = {
      {}, {"--crop"}, {"--fit", "--dither", "ordered"}, {"--fit", "--dither", "diffuse"}, {"--crop", "--dither", "diffuse"}};
  for (const std::vector<std::string>& mode : modes) {
    std::string what;
    for (const std::string& m : mode) what += m + " ";
    std::vector<std::string> args = mode;
    args.insert(args.end(), {photo, "art.pcs"});
    ASSERT_EQ(companions::convert(args, dir).status, 0) << what;
    args.back() = "tile.cat";
    ASSERT_EQ(companions::convert(args, dir).status, 0) << what;
    const image want = readpicture(dir + "/art.pcs");
    image block;
    std::string error;
    ASSERT_TRUE(convert::readblock(harness::readfile(dir + "/tile.cat"), block, error)) << error;
    const harness::session s = harness::run("F6 \"art\" Enter", dir);
    ASSERT_EQ(s.status, 0) << s.err;
    int differ = 0;
    for (int y = 15; y <= 335; y++)
      for (int x = 0; x < 640; x++)
        if (s.pixel(x, y) != want.at(x, y)) differ += std::abs(x - 320) + std::abs(y - 175) <= 10 ? 1 : 1000;
    EXPECT_LE(differ, 20) << what << "picture";
    // The block, pasted where the box starts: columns from 320 - a, its bottom row 175 + 3a/4.
    const harness::session b = harness::run("F8 Enter \"tile\" Enter", dir);
    ASSERT_EQ(b.status, 0) << b.err;
    const int a = block.w / 2, left = 320 - a, top = 175 + a * 3 / 4 - block.h + 1;
    differ = 0;
    for (int y = 0; y < block.h; y++)
      for (int x = 0; x < block.w; x++)
        if (b.pixel(left + x, top + y) != block.at(x, y))
          differ += std::abs(left + x - 320) + std::abs(top + y - 175) <= 10 ? 1 : 1000;
    EXPECT_LE(differ, 20) << what << "block of half-size " << a;
  }
}

// The runner's picture of its final screen as the monitor showed it is the same image.
TEST(ConvertDisplay, TheRunnerWritesTheSameImage) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/s.keys", std::string(companions::drawing) + "\n");
  const companions::result r =
      companions::run(REPLAY, {"--png-display", "shown.png", "--raw", "shown.raw", "s.keys"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string raw = harness::readfile(dir + "/shown.raw");
  ASSERT_EQ(raw.size(), 640u * 350u);
  const std::vector<std::uint8_t> want = display::fourbythree(reinterpret_cast<const std::uint8_t*>(raw.data()));
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(png::readrgba(dir + "/shown.png", rgba, w, h, error)) << error;
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 960);
  int differ = 0;
  for (std::size_t i = 0; i < want.size() / 3; i++)
    for (int k = 0; k < 3; k++) differ += rgba[4 * i + k] != want[3 * i + k];
  EXPECT_EQ(differ, 0);
}

// A PNG of w x h grey pixels, all black, one bit each: small however large its size.
std::string hugepng(int w, int h) {
  auto chunk = [](const char* type, const std::string& data) {
    std::string c;
    for (int s = 24; s >= 0; s -= 8) c += static_cast<char>(data.size() >> s & 0xFF);
    std::string body = std::string(type, 4) + data;
    const std::uint32_t crc = static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    c += body;
    for (int s = 24; s >= 0; s -= 8) c += static_cast<char>(crc >> s & 0xFF);
    return c;
  };
  std::string ihdr;
  for (int v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>(v >> s & 0xFF);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);
  z_stream z{};
  deflateInit(&z, 9);
  const std::string row(static_cast<std::size_t>(1 + (w + 7) / 8), '\0');
  std::string idat, out(1 << 16, '\0');
  for (int y = 0; y <= h; y++) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, y < h ? Z_NO_FLUSH : Z_FINISH);
      idat.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

// Images past the size limit are refused from their header, before their pixels are decoded; a file
// that ends early is damaged; folders and devices are not images; a tiny block says one thing.
TEST(ConvertLimits, LargeTruncatedAndOddInputs) {
  const std::string dir = harness::freshdir();
  const std::string big = hugepng(16384, 16384), tall = hugepng(100, 20000), some = hugepng(3000, 2000);
  harness::writefile(dir + "/big.png", big);
  harness::writefile(dir + "/cutbig.png", big.substr(0, big.size() / 2));
  harness::writefile(dir + "/tall.png", tall);
  harness::writefile(dir + "/cut.png", some.substr(0, some.size() / 2));
  const std::string jpeg =
      harness::readfile("/usr/share/doc/labelme-examples/examples/classification/data_annotated/0001.jpg");
  harness::writefile(dir + "/cut.jpg", jpeg.substr(0, jpeg.size() / 2));
  saveimage(dir + "/tiny.png", "png", 8, 8, [](int, int) { return 0xFFFFFFu; });
  mkdir((dir + "/folder.png").c_str(), 0755);
  // Headers whose loaders allocate what they say before asking: a WebP canvas of 20000 x 20000 and a
  // BMP whose pixels would start 4 GB into a file of 60 bytes.
  std::string webp = std::string("RIFF\x1E\x00\x00\x00WEBPVP8X\x0A\x00\x00\x00\x00\x00\x00\x00", 24);
  for (int side : {20000, 20000})
    for (int k = 0; k < 3; k++) webp += static_cast<char>((side - 1) >> (8 * k) & 0xFF);
  harness::writefile(dir + "/canvas.webp", webp);
  std::string bmp = std::string("BM\x3C\x00\x00\x00\x00\x00\x00\x00\x36\x00\xF7\xFF\x28\x00\x00\x00", 18);
  bmp += std::string("\x08\x00\x00\x00\x06\x00\x00\x00\x01\x00\x18\x00", 12) + std::string(30, '\0');
  harness::writefile(dir + "/far.bmp", bmp);
  const std::string limit = " is too large: images of at most 16384 pixels a side and 40 million pixels in all can be read\n";
  struct c {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"big.png", "o.pcs"}, 1, "tintora-convert: big.png: 16384 x 16384" + limit},
      {{"cutbig.png", "o.pcs"}, 1, "tintora-convert: cutbig.png: 16384 x 16384" + limit},
      {{"tall.png", "o.cat"}, 1, "tintora-convert: tall.png: 100 x 20000" + limit},
      {{"cut.png", "o.pcs"}, 1, "tintora-convert: cut.png: damaged PNG file (it ends before its end chunk)\n"},
      {{"canvas.webp", "o.pcs"}, 1, "tintora-convert: canvas.webp: 20000 x 20000" + limit},
      {{"far.bmp", "o.pcs"}, 1, "tintora-convert: far.bmp: damaged BMP file (its headers give sizes past the file)\n"},
      {{"cut.jpg", "o.pcs"}, 1, "tintora-convert: cut.jpg: damaged JPEG file (it ends inside its picture)\n"},
      {{"folder.png", "o.pcs"}, 1, "tintora-convert: folder.png: is a folder, not a file\n"},
      {{"/dev/zero", "o.pcs"}, 1, "tintora-convert: /dev/zero: is a device, not a file\n"},
      {{"tiny.png", "o.cat"}, 0, ""},
      {{"--crop", "tiny.png", "o.cat"}, 0,
       "tintora-convert: warning: tiny.png: 8 x 8 is cut and filled out with black to the 10 x 7 of a block of "
       "half-size 5\n"},
  };
  for (const c& k : cases) {
    std::remove((dir + "/o.pcs").c_str());
    const companions::result r = companions::convert(k.args, dir);
    EXPECT_EQ(r.status, k.status) << k.args[0] << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, k.says.size()), k.says) << k.args[0];
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), k.says.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(harness::exists(dir + "/o.pcs"), false) << k.args[0];
  }
}

}  // namespace
