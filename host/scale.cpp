// The sharp scaler: the steps along each axis, and the rows of a target made from the EGA rows under
// them, each EGA row scaled across once on its way.
#include "host/scale.h"
#include <algorithm>
#include <cstddef>
#include <cstring>

namespace scale {

namespace {

template <rounding R>
constexpr int unit(int in) { return R == rounding::quick ? 256 : in; }

// Each of the four bytes of a and b mixed, a by w/unit, rounded to nearest.
std::uint32_t mixnearest(std::uint32_t a, std::uint32_t b, std::uint32_t w, std::uint32_t unit) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((a >> shift & 0xFF) * w + (b >> shift & 0xFF) * (unit - w) + unit / 2) / unit << shift;
  return out;
}

template <rounding R>
std::uint32_t blend(std::uint32_t a, std::uint32_t b, int w, int whole) {
  if constexpr (R == rounding::quick)
    return mix(a, b, static_cast<std::uint32_t>(w));
  else
    return mixnearest(a, b, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(whole));
}

// EGA row y scaled across, kept in the view's line of its parity: the two rows an output row blends
// are always one even and one odd.
template <rounding R>
const std::uint32_t* line(view& v, const std::uint8_t* screen, const std::array<std::uint32_t, 16>& colours, int y) {
  std::uint32_t* out = &v.lines[static_cast<std::size_t>(y & 1) * static_cast<std::size_t>(v.w)];
  if (v.held[y & 1] == y) return out;
  v.held[y & 1] = y;
  const int whole = unit<R>(v.inw);
  const std::uint8_t* eg = screen + static_cast<std::ptrdiff_t>(y) * v.inw;
  for (int x = 0; x < v.w; x++) {
    const tap t = v.across[static_cast<std::size_t>(x)];
    const std::uint32_t a = colours[eg[t.first] & 15];
    out[x] = t.w == whole || t.first + 1 >= v.inw ? a : blend<R>(a, colours[eg[t.first + 1] & 15], t.w, whole);
  }
  return out;
}

template <rounding R>
void scaled(view& v, const std::uint8_t* screen, const std::array<std::uint32_t, 16>& colours, const rows& changed,
            std::uint8_t* target, int pitch, std::vector<span>& wrote) {
  v.held[0] = v.held[1] = -1;  // the lines are of the screen of the last call
  const int whole = unit<R>(v.inh);
  const auto w = static_cast<std::size_t>(v.w);
  int from = -1;  // the first row of the span being written
  for (int y = 0; y < v.h; y++) {
    const tap t = v.down[static_cast<std::size_t>(y)];
    const bool blended = t.w < whole && t.first + 1 < v.inh;
    if (!changed[static_cast<std::size_t>(t.first)] && !(blended && changed[static_cast<std::size_t>(t.first + 1)])) {
      if (from >= 0) wrote.push_back({from, y});
      from = -1;
      continue;
    }
    if (from < 0) from = y;
    auto* out = reinterpret_cast<std::uint32_t*>(target + static_cast<std::ptrdiff_t>(y) * pitch);
    const std::uint32_t* a = line<R>(v, screen, colours, t.first);
    if (!blended) {
      std::memcpy(out, a, w * 4);
      continue;
    }
    const std::uint32_t* b = line<R>(v, screen, colours, t.first + 1);
    for (std::size_t x = 0; x < w; x++) out[x] = a[x] == b[x] ? a[x] : blend<R>(a[x], b[x], t.w, whole);
  }
  if (from >= 0) wrote.push_back({from, v.h});
}

}  // namespace

std::vector<tap> taps(int out, int in, rounding r) {
  std::vector<tap> t(static_cast<std::size_t>(std::max(out, 0)));
  for (int i = 0; i < out; i++) {
    const long first = static_cast<long>(i) * in / out;
    // The share of output pixel [i, i + 1) that EGA pixel first covers, times in: its right edge lies
    // at (first + 1) * out / in output pixels.
    const long share = (first + 1) * out - static_cast<long>(i) * in;
    const long w = r == rounding::quick ? std::clamp(share * 256 / in, 1L, 256L) : std::min<long>(share, in);
    t[static_cast<std::size_t>(i)] = {static_cast<int>(first), static_cast<int>(w)};
  }
  return t;
}

view layout(int w, int h, rounding r, int inw, int inh) {
  view v;
  v.w = std::max(w, 0);
  v.h = std::max(h, 0);
  v.inw = std::max(inw, 1);
  v.inh = std::clamp(inh, 1, pc::SCREENH);
  v.round = r;
  v.across = taps(v.w, v.inw, r);
  v.down = taps(v.h, v.inh, r);
  v.lines.assign(2 * static_cast<std::size_t>(v.w), 0);
  return v;
}

bool changes(const std::uint8_t* now, const std::uint8_t* was, rows& changed) {
  for (int y = 0; y < pc::SCREENH; y++) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * pc::SCREENW;
    changed[static_cast<std::size_t>(y)] = std::memcmp(now + at, was + at, pc::SCREENW) != 0;
  }
  return changed.any();
}

void sharp(view& v, const std::uint8_t* screen, const std::array<std::uint32_t, 16>& colours, const rows& changed,
           std::uint8_t* target, int pitch, std::vector<span>& wrote) {
  if (v.round == rounding::quick)
    scaled<rounding::quick>(v, screen, colours, changed, target, pitch, wrote);
  else
    scaled<rounding::nearest>(v, screen, colours, changed, target, pitch, wrote);
}

}  // namespace scale
