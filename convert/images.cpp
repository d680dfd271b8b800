// GdkPixbuf behind one call: the format is told by the file's first bytes and only the loader of
// that format runs, so that the formats read are the ones named and no other loader sees the bytes.
// The size is checked from the file's header before the loader runs (check.cpp) and again when the
// loader has read it, so that no image past the limits is ever allocated.
#include "convert/images.h"
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <algorithm>
#include <cctype>

namespace convert {

namespace {

struct format {
  const char* name;    // as the messages name it
  const char* loader;  // GdkPixbuf's name for it
};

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
  if (!withinlimits(w, h)) {
    s->toolarge = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);  // the loader stops before it allocates the pixels
  }
}

}  // namespace

bool readimage(const std::string& bytes, rgba& out, std::string& error) {
  std::string name;
  if (!checkimage(bytes, name, error)) return false;
  std::string loadername = name;  // GdkPixbuf names its loaders as the formats are named, in lower case
  for (char& c : loadername) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const format f{name.c_str(), loadername.c_str()};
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
