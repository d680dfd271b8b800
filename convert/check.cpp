// The checks made of an image's bytes before any decoder sees them, by tintora-convert and by the page
// (whose browser decodes the image): the format told by the first bytes, headers that would have a
// decoder allocate more than the file holds, sizes past the limits, and files that end early.
#include <cstdint>
#include "convert/images.h"

namespace convert {

namespace {

// The format's name as the messages give it, or empty for none of the known ones.
std::string sniff(const std::string& b) {
  auto starts = [&](std::size_t at, const char* s, std::size_t n) { return b.size() >= at + n && b.compare(at, n, s, n) == 0; };
  if (starts(0, "\x89PNG\r\n\x1A\n", 8)) return "PNG";
  if (starts(0, "\xFF\xD8\xFF", 3)) return "JPEG";
  if (starts(0, "GIF87a", 6) || starts(0, "GIF89a", 6)) return "GIF";
  if (starts(0, "BM", 2)) return "BMP";
  if (starts(0, "RIFF", 4) && starts(8, "WEBP", 4)) return "WebP";
  return "";
}

// A JPEG's segments after its start marker, each FF, a type and a length that counts itself: the
// offset of the first of type `want`, or of a frame header (SOF) for want 0; npos when there is none.
std::size_t jpegsegment(const std::string& b, int want) {
  for (std::size_t at = 2; at + 9 <= b.size();) {
    if (static_cast<std::uint8_t>(b[at]) != 0xFF) return std::string::npos;
    const int type = static_cast<std::uint8_t>(b[at + 1]);
    if (type == 0xFF) {
      at++;
      continue;
    }
    const bool frame = type >= 0xC0 && type <= 0xCF && type != 0xC4 && type != 0xC8 && type != 0xCC;
    if (want ? type == want : frame) return at;
    at += 2 + (static_cast<std::size_t>(static_cast<std::uint8_t>(b[at + 2])) << 8 | static_cast<std::uint8_t>(b[at + 3]));
  }
  return std::string::npos;
}

// The JPEG decoder fills a file that ends inside its picture with grey and calls it whole; the
// picture's data, after its first scan header, must reach an end marker (FF D9), which the coded data
// itself never holds.
bool jpegcomplete(const std::string& b) {
  const std::size_t scan = jpegsegment(b, 0xDA);
  return scan == std::string::npos || b.find("\xFF\xD9", scan) != std::string::npos;
}

std::uint32_t be32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; i++) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// A PNG's chunks, each a length, a type, the data and a check, must reach its end chunk (IEND): the
// decoders hand out what they have of a file that ends early, and tell where only as they decode.
bool pngcomplete(const std::string& b) {
  for (std::size_t at = 8; at + 12 <= b.size();) {
    const std::size_t length = be32(b, at);
    if (b.compare(at + 4, 4, "IEND") == 0) return true;
    if (length > b.size() - at - 12) return false;
    at += 12 + length;
  }
  return false;
}

std::uint32_t le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// GdkPixbuf's BMP loader takes the size of the file's second header, the offset of its pixels and
// the number of its colours from the file and allocates that much before it looks further: a header
// of a size no BMP has, or pixels or colours said to lie past the end of the file, are refused here.
bool plausiblebmp(const std::string& b) {
  if (b.size() < 18) return true;  // the loader says that the file is cut short
  const std::uint32_t offset = le32(b, 10), header = le32(b, 14);
  if (offset > b.size()) return false;
  if (header >= 40 && b.size() >= 50 && le32(b, 46) > b.size() / 4) return false;
  for (std::uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
    if (header == known) return true;
  return false;
}

std::uint32_t be16(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) << 8 | static_cast<std::uint8_t>(b[at + 1]));
}
std::uint32_t le16(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}
std::uint32_t le24(const std::string& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) & 0xFF) << 16; }

// The size the file's own header gives, read before any loader sees the file, because not every
// loader asks before it allocates (the WebP one does not). False when the header is not there; the
// loader then tells what is wrong.
bool headersize(const std::string& b, const std::string& name, long long& w, long long& h) {
  if (name == "PNG" && b.size() >= 24) {
    w = static_cast<long long>(be16(b, 16)) << 16 | be16(b, 18);
    h = static_cast<long long>(be16(b, 20)) << 16 | be16(b, 22);
    return true;
  }
  if (name == "GIF" && b.size() >= 10) {
    w = le16(b, 6);
    h = le16(b, 8);
    return true;
  }
  if (name == "BMP" && b.size() >= 26) {
    const bool old = le32(b, 14) == 12;
    // Signed in the newer headers (kept signed here, not made unsigned by the older header's field);
    // a negative height has the rows from the top down.
    w = old ? static_cast<long long>(le16(b, 18)) : static_cast<std::int32_t>(le32(b, 18));
    h = old ? static_cast<long long>(le16(b, 20)) : static_cast<std::int32_t>(le32(b, 22));
    w = w < 0 ? -w : w;
    h = h < 0 ? -h : h;
    return true;
  }
  if (name == "WebP" && b.size() >= 30) {
    const std::string chunk = b.substr(12, 4);
    if (chunk == "VP8X") {
      w = 1 + static_cast<long long>(le24(b, 24));
      h = 1 + static_cast<long long>(le24(b, 27));
      return true;
    }
    if (chunk == "VP8L") {
      const std::uint32_t bits = le32(b, 21);
      w = 1 + (bits & 0x3FFF);
      h = 1 + (bits >> 14 & 0x3FFF);
      return true;
    }
    if (chunk == "VP8 ") {
      w = le16(b, 26) & 0x3FFF;
      h = le16(b, 28) & 0x3FFF;
      return true;
    }
    return false;
  }
  if (name == "JPEG") {
    const std::size_t frame = jpegsegment(b, 0);
    if (frame == std::string::npos) return false;
    h = be16(b, frame + 5);
    w = be16(b, frame + 7);
    return true;
  }
  return false;
}

}  // namespace

bool withinlimits(long long w, long long h) { return w > 0 && h > 0 && w <= MAXSIDE && h <= MAXSIDE && w * h <= MAXPIXELS; }

std::string toolargemessage(long long w, long long h) {
  return std::to_string(w) + " x " + std::to_string(h) + " is too large: images of at most " + std::to_string(MAXSIDE) +
         " pixels a side and " + std::to_string(MAXPIXELS / 1000000) + " million pixels in all can be read";
}

std::string formatof(const std::string& bytes) { return sniff(bytes); }

bool checkimage(const std::string& bytes, std::string& format, std::string& error) {
  format = sniff(bytes);
  if (format.empty()) {
    error = std::string("not an image of a known format (") + KNOWNFORMATS + ")";
    return false;
  }
  if (format == "BMP" && !plausiblebmp(bytes)) {
    error = "damaged BMP file (its headers give sizes past the file)";
    return false;
  }
  long long hw = 0, hh = 0;
  if (headersize(bytes, format, hw, hh) && !withinlimits(hw, hh)) {
    error = hw <= 0 || hh <= 0 ? "damaged " + format + " file (its header gives the size " + std::to_string(hw) +
                                     " x " + std::to_string(hh) + ")"
                               : toolargemessage(hw, hh);
    return false;
  }
  if (format == "JPEG" && !jpegcomplete(bytes)) {
    error = "damaged JPEG file (it ends inside its picture)";
    return false;
  }
  if (format == "PNG" && !pngcomplete(bytes)) {
    error = "damaged PNG file (it ends before its end chunk)";
    return false;
  }
  return true;
}

}  // namespace convert
