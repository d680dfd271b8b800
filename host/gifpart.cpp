// The frames of a timelapse as GIF images: the part of each that changed, in its own colours.
#include "host/gifpart.h"
#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace gifpart {

// The part of rgb that differs from the frame before (all of it for the first; a single pixel when
// nothing does, so that every frame is there to count), in its own colours: within it, the pixels
// that did not change are left clear, so that only the colours of those that did count.
part make(const std::vector<std::uint8_t>& rgb, const std::vector<std::uint8_t>& before, int w, int h) {
  part p;
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  if (before.empty()) {
    x0 = y0 = 0;
    x1 = w - 1;
    y1 = h - 1;
  } else {
    for (int y = 0; y < h; y++) {
      const std::size_t row = static_cast<std::size_t>(y) * w * 3;
      if (std::memcmp(&rgb[row], &before[row], static_cast<std::size_t>(w) * 3) == 0) continue;
      y0 = std::min(y0, y);
      y1 = y;
      for (int x = 0; x < w; x++)
        if (std::memcmp(&rgb[row + x * 3], &before[row + x * 3], 3) != 0) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
        }
    }
    if (x1 < 0) x0 = y0 = x1 = y1 = 0;
  }
  p.x = x0;
  p.y = y0;
  p.w = x1 - x0 + 1;
  p.h = y1 - y0 + 1;
  // The colours by how often they come, the commonest first.
  std::unordered_map<std::uint32_t, std::size_t> seen;
  constexpr std::uint32_t same = 0xFF000000u;  // no colour of rgb's
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    const std::uint8_t* c = &rgb[i];
    if (!before.empty() && std::memcmp(c, &before[i], 3) == 0) return same;
    return static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
  };
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) seen[at(x, y)]++;
  const bool clears = seen.count(same) != 0;
  seen.erase(same);
  std::vector<std::pair<std::size_t, std::uint32_t>> order;
  for (const auto& [c, n] : seen) order.push_back({n, c});
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  const std::size_t kept = std::min<std::size_t>(order.size(), clears ? 255 : 256);
  std::unordered_map<std::uint32_t, std::uint8_t> index;
  if (clears) {
    p.clear = static_cast<int>(kept);
    index[same] = static_cast<std::uint8_t>(kept);
  }
  for (std::size_t i = 0; i < kept; i++) {
    const std::uint32_t c = order[i].second;
    index[c] = static_cast<std::uint8_t>(i);
    p.colours.push_back(colour{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8 & 0xFF), static_cast<std::uint8_t>(c & 0xFF)});
  }
  if (clears) p.colours.push_back(colour{0, 0, 0});
  for (std::size_t i = kept; i < order.size(); i++) {
    const std::uint32_t c = order[i].second;
    long best = -1;
    for (std::size_t j = 0; j < kept; j++) {
      const colour& k = p.colours[j];
      const long dr = static_cast<long>(c >> 16) - k.r, dg = static_cast<long>(c >> 8 & 0xFF) - k.g,
                 db = static_cast<long>(c & 0xFF) - k.b, d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        index[c] = static_cast<std::uint8_t>(j);
      }
    }
  }
  // A colour table of a power of two entries, two at least.
  std::size_t size = 2;
  while (size < p.colours.size()) size *= 2;
  p.colours.resize(size, colour{0, 0, 0});
  p.indexes.reserve(static_cast<std::size_t>(p.w) * p.h);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) p.indexes.push_back(index[at(x, y)]);
  return p;
}

}  // namespace gifpart
