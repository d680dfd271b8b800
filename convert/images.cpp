// GdkPixbuf behind one call: the format is told by the file's first bytes and only the loader of
// that format runs, so that the formats read are the ones named and no other loader sees the bytes.
// The size is checked from the file's header before the loader runs and again when the loader has
// read it, so that no image past the limits is ever allocated.
#include "convert/images.h"
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <algorithm>

namespace convert {

namespace {

struct format {
  const char* name;    // as the messages name it
  const char* loader;  // GdkPixbuf's name for it
};

format sniff(const std::string& b) {
  auto starts = [&](std::size_t at, const char* s, std::size_t n) { return b.size() >= at + n && b.compare(at, n, s, n) == 0; };
  if (starts(0, "\x89PNG\r\n\x1A\n", 8)) return {"PNG", "png"};
  if (starts(0, "\xFF\xD8\xFF", 3)) return {"JPEG", "jpeg"};
  if (starts(0, "GIF87a", 6) || starts(0, "GIF89a", 6)) return {"GIF", "gif"};
  if (starts(0, "BM", 2)) return {"BMP", "bmp"};
  if (starts(0, "RIFF", 4) && starts(8, "WEBP", 4)) return {"WebP", "webp"};
  return {nullptr, nullptr};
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

bool toolarge(long long w, long long h) {
  return w <= 0 || h <= 0 || w > MAXSIDE || h > MAXSIDE || w * h > MAXPIXELS;
}

std::string toolargemessage(long long w, long long h) {
  return std::to_string(w) + " x " + std::to_string(h) + " is too large: images of at most " + std::to_string(MAXSIDE) +
         " pixels a side and " + std::to_string(MAXPIXELS / 1000000) + " million pixels in all can be read";
}

// What the size check found, handed to GdkPixbuf's size-prepared signal, and how far down the rows
// the decoder came, from its area-updated signal.
struct sizing {
  int w = 0, h = 0;
  bool toolarge = false;
  int rows = 0;
};

void onarea(GdkPixbufLoader*, int, int y, int, int h, gpointer data) {
  auto* s = static_cast<sizing*>(data);
  s->rows = std::max(s->rows, y + h);
}

void onsize(GdkPixbufLoader* loader, int w, int h, gpointer data) {
  auto* s = static_cast<sizing*>(data);
  s->w = w;
  s->h = h;
  if (toolarge(w, h)) {
    s->toolarge = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);  // the loader stops before it allocates the pixels
  }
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

std::string formatof(const std::string& bytes) {
  const format f = sniff(bytes);
  return f.name ? f.name : "";
}

bool readimage(const std::string& bytes, rgba& out, std::string& error) {
  const format f = sniff(bytes);
  if (!f.name) {
    error = std::string("not an image of a known format (") + KNOWNFORMATS + ")";
    return false;
  }
  if (std::string(f.name) == "BMP" && !plausiblebmp(bytes)) {
    error = "damaged BMP file (its headers give sizes past the file)";
    return false;
  }
  long long hw = 0, hh = 0;
  if (headersize(bytes, f.name, hw, hh) && toolarge(hw, hh)) {
    error = hw <= 0 || hh <= 0 ? std::string("damaged ") + f.name + " file (its header gives the size " +
                                     std::to_string(hw) + " x " + std::to_string(hh) + ")"
                               : toolargemessage(hw, hh);
    return false;
  }
  if (std::string(f.name) == "JPEG" && !jpegcomplete(bytes)) {
    error = "damaged JPEG file (it ends inside its picture)";
    return false;
  }
  GError* e = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(f.loader, &e);
  if (!loader) {
    error = std::string("cannot read ") + f.name + " here: " + (e ? e->message : "no loader");
    if (e) g_error_free(e);
    return false;
  }
  sizing s;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onsize), &s);
  g_signal_connect(loader, "area-updated", G_CALLBACK(onarea), &s);
  // Fed in pieces, so that a damaged file stops the loader at the first bad piece.
  bool ok = true;
  constexpr std::size_t PIECE = 1 << 16;
  for (std::size_t at = 0; ok && at < bytes.size() && !s.toolarge; at += PIECE) {
    const std::size_t n = std::min(PIECE, bytes.size() - at);
    ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data() + at), n, &e);
  }
  GError* closing = nullptr;
  const bool closed = gdk_pixbuf_loader_close(loader, ok ? &closing : nullptr);
  if (ok && !closed) {
    ok = false;
    e = closing;
  } else if (closing) {
    g_error_free(closing);
  }
  GdkPixbuf* pb = ok && !s.toolarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  // Some decoders hand out what they have of a file that ends early, the rest of it blank.
  const bool early = pb && s.rows < gdk_pixbuf_get_height(pb);
  if (early) {
    error = std::string("damaged ") + f.name + " file (it ends at row " + std::to_string(s.rows) + " of " +
            std::to_string(gdk_pixbuf_get_height(pb)) + ")";
    pb = nullptr;
  } else if (s.toolarge) {
    error = toolargemessage(s.w, s.h);
  } else if (!pb) {
    error = std::string("damaged ") + f.name + " file" + (e && e->message[0] ? std::string(" (") + e->message + ")" : "");
  }
  if (e) g_error_free(e);
  if (!pb) {
    g_object_unref(loader);
    return false;
  }
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb), n = gdk_pixbuf_get_n_channels(pb),
            stride = gdk_pixbuf_get_rowstride(pb);
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  if (gdk_pixbuf_get_bits_per_sample(pb) != 8 || n < (alpha ? 4 : 3) || w <= 0 || h <= 0) {
    g_object_unref(loader);
    error = std::string("damaged ") + f.name + " file (unexpected pixel layout)";
    return false;
  }
  const guchar* pixels = gdk_pixbuf_read_pixels(pb);
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<std::size_t>(w) * h * 4, 255);
  for (int y = 0; y < h; y++) {
    const guchar* row = pixels + static_cast<std::size_t>(y) * stride;
    std::uint8_t* to = out.px.data() + static_cast<std::size_t>(y) * w * 4;
    for (int x = 0; x < w; x++) {
      for (int c = 0; c < 3; c++) to[4 * x + c] = row[x * n + c];
      if (alpha) to[4 * x + 3] = row[x * n + 3];
    }
  }
  g_object_unref(loader);
  return true;
}

}  // namespace convert
