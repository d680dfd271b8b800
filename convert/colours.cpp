// Nearest colours in CIELAB, Bayer ordered dithering and Floyd-Steinberg error diffusion, and the
// blurred difference by which dithering is judged.
#include "convert/colours.h"
#include <algorithm>
#include <array>
#include <cmath>
#include "pc/machine.h"

namespace convert {

namespace {

struct lab {
  float l, a, b;
};

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// CIELAB under D65 from linear sRGB.
float f(float t) {
  constexpr float d = 6.0f / 29.0f;
  return t > d * d * d ? std::cbrt(t) : t / (3.0f * d * d) + 4.0f / 29.0f;
}

lab fromlinear(float r, float g, float b) {
  const float x = f((0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f);
  const float y = f(0.2126729f * r + 0.7151522f * g + 0.0721750f * b);
  const float z = f((0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f);
  return {116.0f * y - 16.0f, 500.0f * (x - y), 200.0f * (y - z)};
}

float channel(int i, int shift) { return static_cast<float>((pc::palette[i] >> shift) & 0xFF) / 255.0f; }

// The palette in sRGB and CIELAB, worked out once.
struct palettes {
  float srgb[16][3];
  lab cie[16];
  palettes() {
    for (int i = 0; i < 16; i++) {
      for (int c = 0; c < 3; c++) srgb[i][c] = channel(i, 16 - 8 * c);
      cie[i] = fromlinear(linear(srgb[i][0]), linear(srgb[i][1]), linear(srgb[i][2]));
    }
  }
};

const palettes& pal() {
  static const palettes p;
  return p;
}

// The palette colour at the least distance d(i), the lower index on a tie.
template <class D>
int closest(D d) {
  int best = 0;
  float bestd = d(0);
  for (int i = 1; i < 16; i++)
    if (const float di = d(i); di < bestd) {
      best = i;
      bestd = di;
    }
  return best;
}

int nearestlinear(float r, float g, float b) {
  const lab c = fromlinear(r, g, b);
  const palettes& p = pal();
  return closest([&](int i) {
    const float dl = c.l - p.cie[i].l, da = c.a - p.cie[i].a, db = c.b - p.cie[i].b;
    return dl * dl + da * da + db * db;
  });
}

int nearestsrgb(const float* c) { return nearestlinear(linear(c[0]), linear(c[1]), linear(c[2])); }

// The 8 x 8 Bayer matrix: each entry 0-63, every threshold once, neighbours far apart in order.
int bayer(int x, int y) {
  int v = 0;
  for (int bit = 0; bit < 3; bit++) {
    const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
    v = v | (((xb ^ yb) << 1 | yb) << (2 * (2 - bit)));
  }
  return v;
}

// The nearest palette colour by plain distance in sRGB, the space the error is carried in.
int nearestrgb(const float* v) {
  const palettes& p = pal();
  return closest([&](int i) {
    float d = 0;
    for (int c = 0; c < 3; c++) d += (v[c] - p.srgb[i][c]) * (v[c] - p.srgb[i][c]);
    return d;
  });
}

// Each pixel a mix of palette colours, of the colours nearest it by the rule diffuse follows (plain
// distance in sRGB, the error carried in sRGB values): sixteen choices, each the nearest to the
// colour plus the error the choices before it left, so that together they average the colour and
// keep its hue. Ordered by lightness, the Bayer threshold of the pixel picks one of them: a flat
// area comes out as a fine fixed pattern of the colours that mix to it.
constexpr int MIX = 16;

image ordered(const rgbimage& in) {
  const palettes& p = pal();
  image out = blank(in.w, in.h);
  std::array<int, MIX> mix{};
  for (int y = 0; y < in.h; y++)
    for (int x = 0; x < in.w; x++) {
      const float* c = in.at(x, y);
      float error[3] = {0, 0, 0};
      for (int& k : mix) {
        float v[3];
        for (int i = 0; i < 3; i++) v[i] = std::clamp(c[i] + error[i], -0.5f, 1.5f);
        k = nearestrgb(v);
        for (int i = 0; i < 3; i++) error[i] += c[i] - p.srgb[k][i];
      }
      std::sort(mix.begin(), mix.end(), [&](int a, int b) { return p.cie[a].l < p.cie[b].l || (p.cie[a].l == p.cie[b].l && a < b); });
      out.at(x, y) = static_cast<std::uint8_t>(mix[static_cast<std::size_t>(bayer(x, y) * MIX / 64)]);
    }
  return out;
}

// The error is carried, and the colour chosen, in sRGB values: of the spaces tried (linear light,
// CIELAB choices) this leaves the blurred picture nearest the photo, at about half the difference.
// A pixel's colour with its error stays within half a screen's range past black and white, so that
// the error of a saturated area neither runs on for ever nor is thrown away.
image diffuse(const rgbimage& in) {
  const palettes& p = pal();
  image out = blank(in.w, in.h);
  const std::size_t row = static_cast<std::size_t>(in.w + 2) * 3;
  std::vector<float> here(row, 0.0f), below(row, 0.0f);
  for (int y = 0; y < in.h; y++) {
    const bool back = y % 2 == 1;
    const int step = back ? -1 : 1;
    for (int i = 0; i < in.w; i++) {
      const int x = back ? in.w - 1 - i : i;
      const std::size_t at = static_cast<std::size_t>(x + 1) * 3;
      float v[3];
      for (int c = 0; c < 3; c++) v[c] = std::clamp(in.at(x, y)[c] + here[at + c], -0.5f, 1.5f);
      const int k = nearestrgb(v);
      out.at(x, y) = static_cast<std::uint8_t>(k);
      const std::size_t ahead = at + static_cast<std::size_t>(3 * step), behind = at - static_cast<std::size_t>(3 * step);
      for (int c = 0; c < 3; c++) {
        const float e = v[c] - p.srgb[k][c];
        here[ahead + c] += e * 7.0f / 16.0f;
        below[behind + c] += e * 3.0f / 16.0f;
        below[at + c] += e * 5.0f / 16.0f;
        below[ahead + c] += e * 1.0f / 16.0f;
      }
    }
    here.swap(below);
    std::fill(below.begin(), below.end(), 0.0f);
  }
  return out;
}

}  // namespace

rgbimage blankrgb(int w, int h) {
  rgbimage i;
  i.w = w;
  i.h = h;
  i.px.assign(static_cast<std::size_t>(w) * h * 3, 0.0f);
  return i;
}

bool dithernamed(const std::string& name, dither& d) {
  if (name == "none") d = dither::none;
  else if (name == "ordered") d = dither::ordered;
  else if (name == "diffuse") d = dither::diffuse;
  else return false;
  return true;
}

int nearest(int r, int g, int b, int alpha) {
  if (alpha < 128) return 0;
  const float c[3] = {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
  return nearestsrgb(c);
}

image quantise(const rgbimage& in, dither d) {
  if (d == dither::ordered) return ordered(in);
  if (d == dither::diffuse) return diffuse(in);
  image out = blank(in.w, in.h);
  for (int y = 0; y < in.h; y++)
    for (int x = 0; x < in.w; x++) out.at(x, y) = static_cast<std::uint8_t>(nearestsrgb(in.at(x, y)));
  return out;
}

double blurredrmse(const rgbimage& colours, const image& indexes, int x0, int y0, int w, int h) {
  const palettes& p = pal();
  constexpr int R = 5;  // past 3 sigma
  float kernel[2 * R + 1];
  float sum = 0;
  for (int i = -R; i <= R; i++) sum += kernel[i + R] = std::exp(-static_cast<float>(i * i) / (2.0f * 1.5f * 1.5f));
  for (float& k : kernel) k /= sum;
  // The blur is linear, so blurring the difference is the difference of the blurs.
  std::vector<float> d(static_cast<std::size_t>(w) * h * 3), t(d.size());
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++)
        d[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
            p.srgb[indexes.at(x0 + x, y0 + y)][c] - colours.at(x0 + x, y0 + y)[c];
  auto blur = [&](const std::vector<float>& from, std::vector<float>& to, int dx, int dy) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int c = 0; c < 3; c++) {
          float v = 0;
          for (int i = -R; i <= R; i++) {
            const int sx = std::clamp(x + i * dx, 0, w - 1), sy = std::clamp(y + i * dy, 0, h - 1);
            v += kernel[i + R] * from[(static_cast<std::size_t>(sy) * w + sx) * 3 + c];
          }
          to[(static_cast<std::size_t>(y) * w + x) * 3 + c] = v;
        }
  };
  blur(d, t, 1, 0);
  blur(t, d, 0, 1);
  double total = 0;
  for (float v : d) total += static_cast<double>(v) * v;
  return d.empty() ? 0.0 : std::sqrt(total / static_cast<double>(d.size()));
}

}  // namespace convert
