// Colour images brought down to the 16 EGA colours: the nearest colour by distance in CIELAB, a
// perceptual space in which equal distances look about equally different, with or without dithering.
// (Its lightness and hue are weighed so that a mid grey stays grey, where OKLab would take the
// palette's cyan for it.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "convert/pictures.h"

namespace convert {

// A colour image at the size it will have on the screen: r, g, b for each pixel, row by row, as
// sRGB values 0 to 1.
struct rgbimage {
  int w = 0, h = 0;
  std::vector<float> px;
  float* at(int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 3]; }
  const float* at(int x, int y) const { return &px[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

rgbimage blankrgb(int w, int h);

// none: each pixel its nearest colour, so that an image in the 16 colours maps exactly.
// ordered: each pixel one of a mix of the colours nearest it, picked by an 8 x 8 Bayer threshold.
// diffuse: Floyd-Steinberg error diffusion, rows in serpentine order.
enum class dither { none, ordered, diffuse };

// The dither a user names ("none", "ordered", "diffuse"); false for another name.
bool dithernamed(const std::string& name, dither& d);

// The EGA colour nearest to the colour (r, g, b), 0-255 each, by distance in CIELAB, the lower
// index on a tie; a pixel less than half opaque (alpha below 128) is black.
int nearest(int r, int g, int b, int alpha);

// The image in colour indexes.
image quantise(const rgbimage& in, dither d);

// How far the indexes look from the colours over the rectangle (x, y, w, h) of both: the root mean
// square difference of r, g and b (0 to 1) after both are blurred by a Gaussian of 1.5 pixels, as the
// eye averages neighbouring pixels at a viewing distance.
double blurredrmse(const rgbimage& colours, const image& indexes, int x, int y, int w, int h);

}  // namespace convert
