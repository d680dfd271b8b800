// Benchmarks of the companions: bringing a photo to the 16 colours by error diffusion and by the
// ordered mix, each beside the same dither written out plainly, refusing an image past the size
// limit beside reading its size from its header, and a thumbnail of a full picture beside the same
// image worked out pixel by pixel.
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include "convert/fit.h"
#include "convert/images.h"
#include "convert/pictures.h"
#include "host/display.h"
#include "host/infile.h"
#include "host/png.h"
#include "pc/machine.h"

namespace {

const char* const photo = "/usr/share/doc/labelme-examples/examples/classification/data_annotated/0001.jpg";

// Reads, decodes and scales the photo for both dither benchmarks, which call it ahead of their
// timed loops so that only the quantising counts. If the read or the decoding fails, the result is
// a default-constructed image.
convert::rgbimage fittedphoto() {
  std::string bytes, error;
  convert::rgba in;
  if (!infile::read(photo, 1 << 26, bytes, error) || !convert::readimage(bytes, in, error)) return {};
  convert::rect where;
  return convert::fitinto(in, 640, 321, where);
}

// The palette as the dithers mix it: r, g, b of each colour as sRGB values 0 to 1.
struct srgbpalette {
  float c[16][3];
  srgbpalette() {
    for (int i = 0; i < 16; i++)
      for (int k = 0; k < 3; k++) c[i][k] = static_cast<float>(pc::palette[static_cast<std::size_t>(i)] >> (16 - 8 * k) & 0xFF) / 255.0f;
  }
};
const srgbpalette srgb;

// The palette colour nearest v by plain distance in sRGB, the lower index on a tie.
inline int nearestsrgb(const float* v) {
  int best = 0;
  float bestd = 0;
  for (int i = 0; i < 16; i++) {
    float d = 0;
    for (int k = 0; k < 3; k++) d += (v[k] - srgb.c[i][k]) * (v[k] - srgb.c[i][k]);
    if (i == 0 || d < bestd) {
      best = i;
      bestd = d;
    }
  }
  return best;
}

// Floyd-Steinberg written out plainly: one error buffer for the whole image, rows in serpentine
// order, each pixel's colour with its error held within half a range past black and white.
convert::image directdiffuse(const convert::rgbimage& in) {
  convert::image out = convert::blank(in.w, in.h);
  std::vector<float> error(in.px.size(), 0.0f);
  auto spread = [&](int x, int y, const float* e, float share) {
    if (x < 0 || x >= in.w || y >= in.h) return;
    float* to = &error[(static_cast<std::size_t>(y) * in.w + x) * 3];
    for (int k = 0; k < 3; k++) to[k] += e[k] * share / 16.0f;
  };
  for (int y = 0; y < in.h; y++) {
    const int step = y % 2 ? -1 : 1;
    for (int i = 0; i < in.w; i++) {
      const int x = step > 0 ? i : in.w - 1 - i;
      const float* c = in.at(x, y);
      const float* e = &error[(static_cast<std::size_t>(y) * in.w + x) * 3];
      float v[3];
      for (int k = 0; k < 3; k++) v[k] = std::clamp(c[k] + e[k], -0.5f, 1.5f);
      const int chosen = nearestsrgb(v);
      out.at(x, y) = static_cast<std::uint8_t>(chosen);
      float left[3];
      for (int k = 0; k < 3; k++) left[k] = v[k] - srgb.c[chosen][k];
      spread(x + step, y, left, 7.0f);
      spread(x - step, y + 1, left, 3.0f);
      spread(x, y + 1, left, 5.0f);
      spread(x + step, y + 1, left, 1.0f);
    }
  }
  return out;
}

// The ordered mix written out plainly: the sixteen nearest colours of each pixel, each with the
// error the ones before it left, counted by colour; the Bayer threshold's place among them, taken
// in the palette's order of lightness (that of luminance).
convert::image directordered(const convert::rgbimage& in) {
  std::array<int, 16> darkest{};  // colour indexes, darkest first
  auto luminance = [](int i) {
    auto lin = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    return 0.2126729f * lin(srgb.c[i][0]) + 0.7151522f * lin(srgb.c[i][1]) + 0.0721750f * lin(srgb.c[i][2]);
  };
  for (int i = 0; i < 16; i++) darkest[static_cast<std::size_t>(i)] = i;
  std::stable_sort(darkest.begin(), darkest.end(), [&](int a, int b) { return luminance(a) < luminance(b); });
  convert::image out = convert::blank(in.w, in.h);
  for (int y = 0; y < in.h; y++)
    for (int x = 0; x < in.w; x++) {
      const float* c = in.at(x, y);
      float e[3] = {0, 0, 0};
      std::array<int, 16> count{};
      for (int n = 0; n < 16; n++) {
        float v[3];
        for (int k = 0; k < 3; k++) v[k] = std::clamp(c[k] + e[k], -0.5f, 1.5f);
        const int chosen = nearestsrgb(v);
        count[static_cast<std::size_t>(chosen)]++;
        for (int k = 0; k < 3; k++) e[k] += c[k] - srgb.c[chosen][k];
      }
      int threshold = 0;  // the 8 x 8 Bayer matrix, bit by bit
      for (int bit = 0; bit < 3; bit++) {
        const int xb = x >> bit & 1, yb = y >> bit & 1;
        threshold |= ((xb ^ yb) << 1 | yb) << (2 * (2 - bit));
      }
      int place = threshold * 16 / 64;
      for (int colour : darkest) {
        place -= count[static_cast<std::size_t>(colour)];
        if (place < 0) {
          out.at(x, y) = static_cast<std::uint8_t>(colour);
          break;
        }
      }
    }
  return out;
}

// A photo dithered by the converter, or by its baseline; then both once, which must agree.
void ditherbench(benchmark::State& state, convert::dither d, convert::image (*direct)(const convert::rgbimage&),
                 bool baseline) {
  const convert::rgbimage c = fittedphoto();
  for (auto _ : state) benchmark::DoNotOptimize(baseline ? direct(c) : convert::quantise(c, d));
  if (convert::quantise(c, d).index != direct(c).index) state.SkipWithError("the baseline's colours differ from the converter's");
}

void BM_DiffusePhoto(benchmark::State& state) { ditherbench(state, convert::dither::diffuse, directdiffuse, false); }
BENCHMARK(BM_DiffusePhoto)->Unit(benchmark::kMillisecond);
void BM_DiffusePhoto_Baseline(benchmark::State& state) { ditherbench(state, convert::dither::diffuse, directdiffuse, true); }
BENCHMARK(BM_DiffusePhoto_Baseline)->Unit(benchmark::kMillisecond);
void BM_OrderedPhoto(benchmark::State& state) { ditherbench(state, convert::dither::ordered, directordered, false); }
BENCHMARK(BM_OrderedPhoto)->Unit(benchmark::kMillisecond);
void BM_OrderedPhoto_Baseline(benchmark::State& state) { ditherbench(state, convert::dither::ordered, directordered, true); }
BENCHMARK(BM_OrderedPhoto_Baseline)->Unit(benchmark::kMillisecond);

// A 16384 x 16384 PNG of one bit a pixel, all black: 32 KB.
std::string hugepng() {
  // PNG stores its numbers with the highest byte first: 16384, which is 0x4000, becomes 00 00 40
  // 00.
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  // The length counts the data alone, while the CRC covers the type and the data but not the
  // length.
  auto chunk = [&](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return be(static_cast<std::uint32_t>(data.size())) + body +
           be(static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  const int side = 16384;
  std::string raw;
  // Each row is a filter byte of 0 and 16384 / 8 = 2048 bytes of pixels, so raw grows to 2049 x
  // 16384 = 33,570,816 bytes.
  for (int y = 0; y < side; y++) raw += std::string(1 + side / 8, '\0');
  // n goes in as the room in z and comes back as the compressed length, to which the resize then
  // cuts z.
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
  z.resize(n);
  // The header's five bytes hold zeros, so their count is given; a plain literal would end at the
  // first zero. The leading 1 is the bit depth.
  return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", be(side) + be(side) + std::string("\x01\0\0\0\0", 5)) +
         chunk("IDAT", z) + chunk("IEND", "");
}

void BM_RefuseHugeImage(benchmark::State& state) {
  const std::string bytes = hugepng();
  for (auto _ : state) {
    convert::rgba out;
    std::string error;
    benchmark::DoNotOptimize(convert::readimage(bytes, out, error));
  }
}
BENCHMARK(BM_RefuseHugeImage)->Unit(benchmark::kMicrosecond);

// The refusal by the most direct means: the size read from the PNG's header and held against the
// limits. Both must refuse.
bool directrefuses(const std::string& png) {
  auto be = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; i++) v = v << 8 | static_cast<std::uint8_t>(png[at + i]);
    return static_cast<long long>(v);
  };
  const long long w = be(16), h = be(20);
  return w > convert::MAXSIDE || h > convert::MAXSIDE || w * h > convert::MAXPIXELS;
}

void BM_RefuseHugeImage_Baseline(benchmark::State& state) {
  const std::string bytes = hugepng();
  for (auto _ : state) benchmark::DoNotOptimize(directrefuses(bytes));
  convert::rgba out;
  std::string error;
  if (convert::readimage(bytes, out, error) || !directrefuses(bytes)) state.SkipWithError("the baseline's verdict differs from the converter's");
}
BENCHMARK(BM_RefuseHugeImage_Baseline)->Unit(benchmark::kMicrosecond);

// A picture with every pixel of the save area coloured, the largest there is (1 MB), in a pattern
// with an edge at nearly every pixel.
std::string fullpicture() {
  convert::image screen = convert::blank(pc::SCREENW, pc::SCREENH);
  for (int y = convert::SAVETOP; y <= convert::SAVEBOTTOM; y++)
    for (int x = 0; x < pc::SCREENW; x++) screen.at(x, y) = static_cast<std::uint8_t>(1 + (x * 7 + y * 3 + x * y) % 15);
  return convert::writepicture(screen);
}

const char* const thumbfile = "/tmp/tintora-bench-thumbnail.png";

// What tintora-convert --thumbnail does once it has the file's bytes: read the picture, scale it
// and write the PNG.
void BM_ThumbnailFullPicture(benchmark::State& state) {
  const std::string bytes = fullpicture();
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    convert::image screen;
    std::string error;
    if (!convert::readpicture(bytes, screen, error) ||
        !display::thumbnail(thumbfile, screen.index.data(), screen.w, screen.h, size, error))
      state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_ThumbnailFullPicture)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// The same by the most direct means: the records set into a screen array, and each thumbnail pixel
// the average of its k x k samples, each sample blended from the EGA pixels under it by their shares
// across, then down, rounded to nearest as the monitor's picture is; the same PNG call writes it.
std::vector<std::uint8_t> directthumbnail(const std::string& bytes, int size, int& outw, int& outh) {
  static std::uint8_t screen[pc::SCREENH][pc::SCREENW];
  std::fill(&screen[0][0], &screen[0][0] + sizeof screen, 0);
  for (std::size_t at = 0; at + 5 <= bytes.size(); at += 5) {
    const auto* r = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    const int x = static_cast<std::int16_t>(r[0] | r[1] << 8), y = static_cast<std::int16_t>(r[2] | r[3] << 8);
    if (x == 1000) break;
    if (x >= 0 && x < pc::SCREENW && y >= convert::SAVETOP && y <= convert::SAVEBOTTOM) screen[y][x] = r[4] & 15;
  }
  outw = size;
  outh = std::max(1, (size * 3 + 2) / 4);
  const int k = std::max((pc::SCREENW + outw - 1) / outw, (pc::SCREENH + outh - 1) / outh);
  const int sw = outw * k, sh = outh * k;
  // The EGA pixel under sample i of n over in, and the share of it, in in-ths.
  auto tap = [](int i, int n, int in, int& first, int& w) {
    first = static_cast<int>(static_cast<long>(i) * in / n);
    w = static_cast<int>(std::min<long>((first + 1L) * n - static_cast<long>(i) * in, in));
  };
  auto channel = [](std::uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); };
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outw) * outh * 3);
  for (int oy = 0; oy < outh; oy++)
    for (int ox = 0; ox < outw; ox++)
      for (int shift = 16, c = 0; shift >= 0; shift -= 8, c++) {
        int sum = 0;
        for (int j = 0; j < k; j++)
          for (int i = 0; i < k; i++) {
            int fx, wx, fy, wy;
            tap(ox * k + i, sw, pc::SCREENW, fx, wx);
            tap(oy * k + j, sh, pc::SCREENH, fy, wy);
            auto across = [&](int y) {
              const int a = channel(pc::palette[screen[y][fx]], shift);
              if (wx == pc::SCREENW || fx + 1 >= pc::SCREENW) return a;
              const int b = channel(pc::palette[screen[y][fx + 1]], shift);
              return (a * wx + b * (pc::SCREENW - wx) + pc::SCREENW / 2) / pc::SCREENW;
            };
            const int a = across(fy);
            if (wy == pc::SCREENH || fy + 1 >= pc::SCREENH) {
              sum += a;
              continue;
            }
            const int b = across(fy + 1);
            sum += (a * wy + b * (pc::SCREENH - wy) + pc::SCREENH / 2) / pc::SCREENH;
          }
        out[(static_cast<std::size_t>(oy) * outw + ox) * 3 + c] = static_cast<std::uint8_t>((sum + k * k / 2) / (k * k));
      }
  return out;
}

void BM_ThumbnailFullPicture_Baseline(benchmark::State& state) {
  const std::string bytes = fullpicture();
  const int size = static_cast<int>(state.range(0));
  int w = 0, h = 0;
  convert::image screen;
  std::string error;
  convert::readpicture(bytes, screen, error);
  display::thumbsize(screen.w, screen.h, size, w, h);
  if (directthumbnail(bytes, size, w, h) != display::shown(screen.index.data(), screen.w, screen.h, w, h))
    state.SkipWithError("the direct thumbnail differs from the converter's");
  for (auto _ : state) {
    const std::vector<std::uint8_t> rgb = directthumbnail(bytes, size, w, h);
    if (!png::writergb(thumbfile, rgb.data(), w, h, error, true)) state.SkipWithError(error.c_str());
  }
}
BENCHMARK(BM_ThumbnailFullPicture_Baseline)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
