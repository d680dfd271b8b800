// Fitting keeps the picture's shape on the monitor; the scaling is separable Lanczos-3, across each
// source row first so that only the narrowed rows are ever held in floating point.
#include "convert/fit.h"
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include "files/format.h"

namespace convert {

namespace {

float lanczos(float x) {
  if (x == 0.0f) return 1.0f;
  if (x <= -3.0f || x >= 3.0f) return 0.0f;
  const float px = std::numbers::pi_v<float> * x;
  return 3.0f * std::sin(px) * std::sin(px / 3.0f) / (px * px);
}

// For each of n output positions from m input ones: the first input and its weights.
struct taps {
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;
  int most = 0;
};

taps weigh(int m, int n) {
  taps t;
  const float scale = static_cast<float>(m) / static_cast<float>(n), widen = std::max(scale, 1.0f);
  const float support = 3.0f * widen;
  t.most = static_cast<int>(std::ceil(2.0f * support)) + 1;
  for (int i = 0; i < n; i++) {
    const float centre = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
    const int lo = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
    const int hi = std::min(m - 1, static_cast<int>(std::ceil(centre + support)) - 1);
    float sum = 0;
    std::vector<float> w;
    for (int j = lo; j <= hi; j++) {
      w.push_back(lanczos((static_cast<float>(j) - centre) / widen));
      sum += w.back();
    }
    if (w.empty() || sum == 0.0f) {  // a single nearest sample, for safety at the edges
      const int j = std::clamp(static_cast<int>(std::lround(centre)), 0, m - 1);
      t.first.push_back(j);
      t.count.push_back(1);
      t.weights.push_back(1.0f);
      continue;
    }
    t.first.push_back(lo);
    t.count.push_back(static_cast<int>(w.size()));
    for (float v : w) t.weights.push_back(v / sum);
  }
  return t;
}

// A source pixel as the screen takes it: less than half opaque is black.
void sample(const rgba& in, int x, int y, float* c) {
  const std::uint8_t* p = &in.px[(static_cast<std::size_t>(y) * in.w + x) * 4];
  for (int k = 0; k < 3; k++) c[k] = p[3] < 128 ? 0.0f : static_cast<float>(p[k]) / 255.0f;
}

}  // namespace

rect fitted(int w, int h, int aw, int ah) {
  // Shown at 4:3 an area column is 35 units wide and a row 48 high; the image's shape is w : h.
  rect r;
  r.w = aw;
  r.h = static_cast<int>(std::lround(static_cast<double>(aw) * h * PIXELWIDE / (static_cast<double>(w) * PIXELTALL)));
  if (r.h > ah) {
    r.h = ah;
    r.w = static_cast<int>(std::lround(static_cast<double>(ah) * w * PIXELTALL / (static_cast<double>(h) * PIXELWIDE)));
  }
  r.w = std::clamp(r.w, 1, aw);
  r.h = std::clamp(r.h, 1, ah);
  r.x = (aw - r.w) / 2;
  r.y = (ah - r.h) / 2;
  return r;
}

rgbimage resample(const rgba& in, int w, int h) {
  const taps across = weigh(in.w, w), down = weigh(in.h, h);
  rgbimage narrow = blankrgb(w, in.h);
  std::vector<float> row(static_cast<std::size_t>(in.w) * 3);
  for (int y = 0; y < in.h; y++) {
    for (int x = 0; x < in.w; x++) sample(in, x, y, &row[static_cast<std::size_t>(x) * 3]);
    std::size_t k = 0;
    for (int x = 0; x < w; x++) {
      float* to = narrow.at(x, y);
      for (int j = 0; j < across.count[static_cast<std::size_t>(x)]; j++, k++) {
        const float* from = &row[static_cast<std::size_t>(across.first[static_cast<std::size_t>(x)] + j) * 3];
        for (int c = 0; c < 3; c++) to[c] += across.weights[k] * from[c];
      }
    }
  }
  rgbimage out = blankrgb(w, h);
  std::size_t k = 0;
  for (int y = 0; y < h; y++) {
    const int n = down.count[static_cast<std::size_t>(y)], first = down.first[static_cast<std::size_t>(y)];
    for (int j = 0; j < n; j++, k++)
      for (int x = 0; x < w; x++) {
        const float* from = narrow.at(x, first + j);
        float* to = out.at(x, y);
        for (int c = 0; c < 3; c++) to[c] += down.weights[k] * from[c];
      }
  }
  for (float& v : out.px) v = std::clamp(v, 0.0f, 1.0f);
  return out;
}

rgbimage colours(const rgba& in) {
  rgbimage out = blankrgb(in.w, in.h);
  for (int y = 0; y < in.h; y++)
    for (int x = 0; x < in.w; x++) sample(in, x, y, out.at(x, y));
  return out;
}

rgbimage fitinto(const rgba& in, int aw, int ah, rect& where) {
  where = fitted(in.w, in.h, aw, ah);
  const rgbimage scaled = resample(in, where.w, where.h);
  rgbimage out = blankrgb(aw, ah);
  for (int y = 0; y < where.h; y++)
    std::copy_n(scaled.at(0, y), static_cast<std::size_t>(where.w) * 3, out.at(where.x, where.y + y));
  return out;
}

namespace {

std::string size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

// The part (x, y, w, h) of an image, the parts outside it left transparent.
rgba part(const rgba& in, int x, int y, int w, int h) {
  rgba out;
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<std::size_t>(w) * h * 4, 0);
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++)
      if (x + i >= 0 && x + i < in.w && y + j >= 0 && y + j < in.h)
        std::copy_n(&in.px[(static_cast<std::size_t>(y + j) * in.w + x + i) * 4], 4,
                    &out.px[(static_cast<std::size_t>(j) * w + i) * 4]);
  return out;
}

// The image fitted into w x h, in colour indexes.
image fittedindexes(const rgba& in, int w, int h, dither d) {
  rect where;
  return quantise(fitinto(in, w, h, where), d);
}

}  // namespace

int defaulthalf() {
  int best = MINHALF;
  for (int a = MINHALF; a <= MAXHALF; a++) {
    bool everywhere = true;
    for (int dx = -REACH; dx <= REACH; dx += REACH)
      for (int dy = -REACH; dy <= REACH; dy += REACH)
        everywhere = everywhere && tintora::blockfits(STARTX + dx, STARTY + dy, a);
    if (everywhere) best = a;
  }
  return best;
}

rect pasteplaces(int a) {
  int x0 = 640, x1 = -1, y0 = 350, y1 = -1;
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++)
      if (tintora::blockfits(x, y, a)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  rect r;
  if (x1 >= 0) r = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return r;
}

image topicture(const rgba& in, const choices& c, std::string& note) {
  note.clear();
  image screen = blank(640, 350);
  const bool whole = in.w == 640 && in.h == 350, area = in.w == 640 && in.h == SAVEROWS;
  if (c.how == sizing::fit || (c.how == sizing::automatic && !whole && !area)) {
    const image i = fittedindexes(in, 640, SAVEROWS, c.colour);
    std::copy(i.index.begin(), i.index.end(), screen.index.begin() + static_cast<std::ptrdiff_t>(SAVETOP) * 640);
    return screen;
  }
  // Pixel for pixel: a whole screen keeps its own rows 15-335; anything else starts at row 15.
  const int from = whole ? SAVETOP : 0;
  const image i = quantise(colours(part(in, 0, from, 640, SAVEROWS)), c.colour);
  std::copy(i.index.begin(), i.index.end(), screen.index.begin() + static_cast<std::ptrdiff_t>(SAVETOP) * 640);
  if (!whole && (in.w > 640 || in.h > SAVEROWS)) note = size(in.w, in.h) + " is cut to the 640 x 321 of a picture, from its top left";
  return screen;
}

image toblock(const rgba& in, const choices& c, int& a, std::string& note) {
  note.clear();
  const int limit = c.half ? c.half : defaulthalf();
  const int own = in.w % 2 == 0 ? in.w / 2 : 0;  // the half-size whose block has the image's size
  const bool exact = own >= MINHALF && own <= MAXHALF && blockheight(own) == in.h && (!c.half || c.half == own);
  if (c.how == sizing::fit || (c.how == sizing::automatic && !exact)) {
    a = limit;
    return fittedindexes(in, blockwidth(a), blockheight(a), c.colour);
  }
  if (exact) {
    a = own;
    return quantise(colours(in), c.colour);
  }
  // Cropped: the largest block up to the limit that the image fills, or the chosen half-size.
  a = c.half ? c.half : MINHALF;
  if (!c.half)
    for (int h = limit; h >= MINHALF; h--)
      if (blockwidth(h) <= in.w && blockheight(h) <= in.h) {
        a = h;
        break;
      }
  const int w = blockwidth(a), h = blockheight(a);
  const std::string block = "the " + size(w, h) + " of a block of half-size " + std::to_string(a);
  if (in.w > w || in.h > h)
    note = size(in.w, in.h) + (in.w < w || in.h < h ? " is cut and filled out with black to " : " is cut to ") + block;
  else if (in.w < w || in.h < h)
    note = size(in.w, in.h) + " is smaller than " + block + "; the rest is black";
  // Centred, an odd pixel to spare at the far end.
  return quantise(colours(part(in, (in.w - w) / 2, (in.h - h) / 2, w, h)), c.colour);
}

std::string fileof(const rgba& in, bool block, const choices& c, std::string& note) {
  if (!block) return writepicture(topicture(in, c, note));
  int a = 0;
  const image b = toblock(in, c, a, note);
  return writeblock(b, a);
}

}  // namespace convert
