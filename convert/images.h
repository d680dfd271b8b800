// Images from elsewhere (PNG, JPEG, GIF, BMP, WebP) read through GdkPixbuf into 8-bit RGBA, with
// their size checked before any pixel is decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace convert {

struct rgba {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // r, g, b, a for each pixel, row by row
};

// The largest image taken: 16384 pixels a side and 40 million in all (160 MB decoded), checked
// from the image's header before it is decoded.
constexpr int MAXSIDE = 16384;
constexpr long long MAXPIXELS = 40'000'000;

// The formats read, as a user names them.
inline constexpr const char* KNOWNFORMATS = "PNG, JPEG, GIF, BMP or WebP";

// Far more than any picture (about 1 MB at most) or image of the size that can be read: a longer
// file is refused before it is read whole.
constexpr std::size_t INPUTLIMIT = 256u << 20;

// The format the bytes begin like ("PNG", "JPEG", ...), or empty for none of the known ones.
std::string formatof(const std::string& bytes);

// What is checked before a decoder sees the bytes (check.cpp): a known format (its name in format),
// headers that hold together, a size within the limits, no end inside the picture. False with the
// reason otherwise.
bool checkimage(const std::string& bytes, std::string& format, std::string& error);

// Whether an image of w x h is within the limits, and what is said of one that is not.
bool withinlimits(long long w, long long h);
std::string toolargemessage(long long w, long long h);

// The whole image (the first frame of an animation). False with a reason for bytes of no known
// format, an image past the limits, or a damaged file.
bool readimage(const std::string& bytes, rgba& out, std::string& error);

}  // namespace convert
