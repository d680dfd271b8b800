// The sharp scaler the window, the page and the picture of the monitor share: scaling the changed
// rows alone gives the whole scaling and touches nothing else, and a blended pixel's colour under
// each rounding.
#include <gtest/gtest.h>
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "host/scale.h"
#include "pc/machine.h"

namespace {

using screen = std::array<std::uint8_t, pc::SCREENW * pc::SCREENH>;

constexpr std::uint32_t untouched = 0x5A5A5A5Au;

// The palette as the window's texture holds it, with its alpha byte.
std::array<std::uint32_t, 16> argb() {
  std::array<std::uint32_t, 16> c{};
  for (std::size_t i = 0; i < c.size(); i++) c[i] = 0xFF000000u | pc::palette[i];
  return c;
}

// A target of v.w x v.h pixels with four spare pixels at the end of each row, as a pitch may have.
struct target {
  int pitch;
  std::vector<std::uint32_t> pixels;
  explicit target(const scale::view& v) : pitch(v.w + 4), pixels(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(v.h), untouched) {}
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels.data()); }
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)]; }
};

std::vector<scale::span> scaled(scale::view& v, const screen& s, const scale::rows& changed, target& t) {
  std::vector<scale::span> wrote;
  scale::sharp(v, s.data(), argb(), changed, t.bytes(), t.pitch * 4, wrote);
  return wrote;
}

scale::rows every() {
  scale::rows r;
  r.set();
  return r;
}

struct size {
  int w, h;
  scale::rounding round;
};

std::string name(const testing::TestParamInfo<size>& p) {
  return std::to_string(p.param.w) + "x" + std::to_string(p.param.h) +
         (p.param.round == scale::rounding::quick ? "Quick" : "Nearest");
}

class ScaleSizes : public testing::TestWithParam<size> {};

// A screen with edges everywhere, then the same with rows changed at the top and bottom, two rows
// side by side and one alone: only the output rows over them are written, in spans that say so,
// and the target ends as the whole scaling of the new screen.
TEST_P(ScaleSizes, ChangedRowsAloneGiveTheWholeScaling) {
  const size p = GetParam();
  screen before{}, after{};
  for (int y = 0; y < pc::SCREENH; y++)
    for (int x = 0; x < pc::SCREENW; x++) before[static_cast<std::size_t>(y * pc::SCREENW + x)] = static_cast<std::uint8_t>((x / 3 + y / 2 + x * y % 5) % 16);
  after = before;
  for (int y : {0, 100, 101, 200, 349})
    for (int x = 0; x < pc::SCREENW; x++) after[static_cast<std::size_t>(y * pc::SCREENW + x)] ^= static_cast<std::uint8_t>(1 + x % 15);

  scale::view v = scale::layout(p.w, p.h, p.round);
  target whole(v), step(v), only(v);
  ASSERT_EQ(scaled(v, after, every(), whole).size(), 1u);
  scaled(v, before, every(), step);
  scale::rows changed;
  ASSERT_TRUE(scale::changes(after.data(), before.data(), changed));
  EXPECT_EQ(changed.count(), 5u);
  const std::vector<scale::span> wrote = scaled(v, after, changed, step);
  EXPECT_EQ(scaled(v, after, changed, only).size(), wrote.size());

  std::vector<bool> written(static_cast<std::size_t>(v.h), false);
  int last = -1;
  for (const scale::span& s : wrote) {
    EXPECT_LT(last, s.from) << "spans in order, apart";
    EXPECT_LT(s.from, s.to);
    EXPECT_LE(s.to, v.h);
    for (int y = s.from; y < s.to; y++) written[static_cast<std::size_t>(y)] = true;
    last = s.to;
  }
  for (int y = 0; y < v.h; y++)
    for (int x = 0; x < v.w + 4; x++) {
      ASSERT_EQ(step.at(x, y), whole.at(x, y)) << "pixel (" << x << ", " << y << ") after the changed rows";
      const std::uint32_t want = written[static_cast<std::size_t>(y)] && x < v.w ? whole.at(x, y) : untouched;
      ASSERT_EQ(only.at(x, y), want) << "pixel (" << x << ", " << y << ") of the changed rows alone";
    }
  EXPECT_FALSE(scale::changes(after.data(), after.data(), changed));
  EXPECT_TRUE(scaled(v, after, changed, step).empty()) << "no row changed, none written";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaleSizes,
                         testing::Values(size{1280, 960, scale::rounding::quick}, size{1280, 960, scale::rounding::nearest},
                                         size{640, 350, scale::rounding::quick}, size{1000, 750, scale::rounding::quick},
                                         size{1000, 750, scale::rounding::nearest}, size{2000, 1500, scale::rounding::quick},
                                         size{300, 225, scale::rounding::quick}, size{300, 225, scale::rounding::nearest}),
                         name);

// One EGA pixel a colour, two a blend, by the share each covers: screen rows 15 (white) and 16
// (blue) share output row 43 of 960 by 310 to 40 of 350, which quick rounding takes as 226 of 256;
// on row 200, EGA pixels 1 (white) and 2 (black) share output column 3 of 1000 by 80 to 560 of
// 640, 32 of 256.
struct pixelcase {
  const char* name;
  scale::rounding round;
  int w, h, x, y;
  std::uint32_t want;  // 0xRRGGBB
};

class ScalePixels : public testing::TestWithParam<pixelcase> {};

TEST_P(ScalePixels, BlendByTheShareEachCovers) {
  const pixelcase c = GetParam();
  screen s{};
  for (int x = 0; x < pc::SCREENW; x++) {
    s[static_cast<std::size_t>(15 * pc::SCREENW + x)] = 15;
    s[static_cast<std::size_t>(16 * pc::SCREENW + x)] = 1;
  }
  s[200 * pc::SCREENW + 1] = 15;
  scale::view v = scale::layout(c.w, c.h, c.round);
  target t(v);
  scaled(v, s, every(), t);
  EXPECT_EQ(t.at(c.x, c.y) & 0xFFFFFFu, c.want) << std::hex << t.at(c.x, c.y);
}

INSTANTIATE_TEST_SUITE_P(Pixels, ScalePixels,
                         testing::Values(pixelcase{"WholeWhiteRow", scale::rounding::quick, 1280, 960, 0, 42, 0xFFFFFF},
                                         pixelcase{"BlendedRowQuick", scale::rounding::quick, 1280, 960, 0, 43, 0xE1E1F5},
                                         pixelcase{"BlendedRowNearest", scale::rounding::nearest, 1280, 960, 0, 43, 0xE2E2F5},
                                         pixelcase{"WholeBlueRow", scale::rounding::quick, 1280, 960, 0, 44, 0x0000AA},
                                         pixelcase{"OneToOneWhite", scale::rounding::quick, 640, 350, 0, 15, 0xFFFFFF},
                                         pixelcase{"OneToOneBlue", scale::rounding::quick, 640, 350, 0, 16, 0x0000AA},
                                         pixelcase{"WholeWhiteColumn", scale::rounding::quick, 1000, 750, 2, 429, 0xFFFFFF},
                                         pixelcase{"BlendedColumnQuick", scale::rounding::quick, 1000, 750, 3, 429, 0x1F1F1F},
                                         pixelcase{"BlendedColumnNearest", scale::rounding::nearest, 1000, 750, 3, 429, 0x202020}),
                         [](const testing::TestParamInfo<pixelcase>& p) { return std::string(p.param.name); });

}  // namespace
