// A frame of a timelapse as a GIF holds it: the runner's giflib writer (host/timelapse.cpp) and the
// page's GIF download make their frames with this one routine, so both show the same pictures.
#pragma once
#include <cstdint>
#include <vector>

namespace gifpart {

struct colour {
  std::uint8_t r, g, b;
};

// A GIF image over the frame before: its rectangle, a colour index a pixel, its colour table (a power
// of two entries) and the index of the pixels left clear, that keep what the frame before showed
// (-1 for none).
struct part {
  int x = 0, y = 0, w = 0, h = 0;
  int clear = -1;
  std::vector<std::uint8_t> indexes;
  std::vector<colour> colours;
};

// The GIF image of w x h pixels of rgb (r, g, b each) drawn over before (the same, or empty for the
// first frame).
part make(const std::vector<std::uint8_t>& rgb, const std::vector<std::uint8_t>& before, int w, int h);

}  // namespace gifpart
