// Animated GIF and WebP files of the screen, frame by frame: a GIF's frames are written as they come
// (one held back, to learn whether it is the last), so memory stays that of two frames however long
// the session; a WebP's are encoded as they come, the file assembled from them at the end.
#include "host/timelapse.h"
#include <gif_lib.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>
#include "host/display.h"
#include "pc/machine.h"
#include "pc/newfile.h"

namespace timelapse {

namespace {

enum class kind { none, gif, webp };
kind making = kind::none;
int w = 0, h = 0, count = 0;
std::string path, temporary, trouble;
std::FILE* file = nullptr;
std::vector<std::uint8_t> before;  // the last frame's pixels, r, g, b

// --- GIF ---------------------------------------------------------------------------------------------

GifFileType* gif = nullptr;
// The frame held back: its rectangle, its colour indexes and its colours.
struct part {
  int x = 0, y = 0, pw = 0, ph = 0;
  int clear = NO_TRANSPARENT_COLOR;  // the index of the pixels that stay as the frame before left them
  std::vector<GifByteType> indexes;
  std::vector<GifColorType> colours;
};
part held;
bool holding = false;

int tofile(GifFileType* g, const GifByteType* bytes, int n) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(n), static_cast<std::FILE*>(g->UserData)));
}

void failed(const std::string& what) {
  if (trouble.empty()) trouble = what;
}

void put(const part& p, int ms) {
  if (!gif || !trouble.empty()) return;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = ms / 10;
  control.TransparentColor = p.clear;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  int bits = 1;
  while ((1 << bits) < static_cast<int>(p.colours.size())) bits++;
  std::vector<GifColorType> colours = p.colours;
  colours.resize(static_cast<std::size_t>(1) << bits, GifColorType{0, 0, 0});
  ColorMapObject* map = GifMakeMapObject(1 << bits, colours.data());
  bool ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif, p.x, p.y, p.pw, p.ph, false, map) == GIF_OK;
  for (int row = 0; ok && row < p.ph; row++)
    ok = EGifPutLine(gif, const_cast<GifByteType*>(&p.indexes[static_cast<std::size_t>(row) * p.pw]), p.pw) == GIF_OK;
  GifFreeMapObject(map);
  if (!ok) failed("cannot write " + temporary + ": " + GifErrorString(gif->Error));
}

// The part of rgb that differs from the frame before (all of it for the first; a single pixel when
// nothing does, so that every frame is there to count), in its own colours: within it, the pixels
// that did not change are left clear, so that only the colours of those that did count.
part changed(const std::vector<std::uint8_t>& rgb) {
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
  p.pw = x1 - x0 + 1;
  p.ph = y1 - y0 + 1;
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
  std::unordered_map<std::uint32_t, GifByteType> index;
  if (clears) {
    p.clear = static_cast<int>(kept);
    index[same] = static_cast<GifByteType>(kept);
  }
  for (std::size_t i = 0; i < kept; i++) {
    const std::uint32_t c = order[i].second;
    index[c] = static_cast<GifByteType>(i);
    p.colours.push_back(GifColorType{static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8 & 0xFF),
                                     static_cast<GifByteType>(c & 0xFF)});
  }
  if (clears) p.colours.push_back(GifColorType{0, 0, 0});
  for (std::size_t i = kept; i < order.size(); i++) {
    const std::uint32_t c = order[i].second;
    long best = -1;
    for (std::size_t j = 0; j < kept; j++) {
      const GifColorType& k = p.colours[j];
      const long dr = static_cast<long>(c >> 16) - k.Red, dg = static_cast<long>(c >> 8 & 0xFF) - k.Green,
                 db = static_cast<long>(c & 0xFF) - k.Blue, d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) {
        best = d;
        index[c] = static_cast<GifByteType>(j);
      }
    }
  }
  p.indexes.reserve(static_cast<std::size_t>(p.pw) * p.ph);
  for (int y = y0; y <= y1; y++)
    for (int x = x0; x <= x1; x++) p.indexes.push_back(index[at(x, y)]);
  return p;
}

bool opengif(std::string& error) {
  int e = 0;
  gif = EGifOpen(file, tofile, &e);
  if (!gif) {
    error = std::string("cannot start the GIF: ") + GifErrorString(e);
    return false;
  }
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) != GIF_OK) {
    error = "cannot write " + temporary + ": " + GifErrorString(gif->Error);
    return false;
  }
  // Played over and over, as viewers do with a NETSCAPE2.0 block.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType loop[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, sizeof netscape, netscape) != GIF_OK ||
      EGifPutExtensionBlock(gif, sizeof loop, loop) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK) {
    error = "cannot write " + temporary + ": " + GifErrorString(gif->Error);
    return false;
  }
  return true;
}

// --- WebP --------------------------------------------------------------------------------------------

WebPAnimEncoder* anim = nullptr;
WebPConfig config;

bool openwebp(std::string& error) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) {
    error = "cannot start the WebP encoder";
    return false;
  }
  options.anim_params.loop_count = 0;
  options.allow_mixed = 0;
  // Lossless, so each frame is the picture of the monitor exactly; the quickest of its methods, as
  // the frames' flat colours pack well whatever the effort.
  config.lossless = 1;
  config.method = 0;
  config.quality = 25;
  config.exact = 1;
  anim = WebPAnimEncoderNew(w, h, &options);
  if (!anim) {
    error = "cannot start the WebP encoder";
    return false;
  }
  return true;
}

void addwebp(const std::vector<std::uint8_t>& rgb) {
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) return failed("cannot start a WebP frame");
  picture.use_argb = 1;
  picture.width = w;
  picture.height = h;
  const bool ok = WebPPictureImportRGB(&picture, rgb.data(), w * 3) &&
                  WebPAnimEncoderAdd(anim, &picture, count * STEPMS, &config);
  WebPPictureFree(&picture);
  if (!ok) failed(std::string("cannot encode a WebP frame: ") + WebPAnimEncoderGetError(anim));
}

bool endwebp() {
  WebPData data;
  WebPDataInit(&data);
  const int end = (count > 0 ? count - 1 : 0) * STEPMS + HOLDMS;
  bool ok = WebPAnimEncoderAdd(anim, nullptr, end, nullptr) && WebPAnimEncoderAssemble(anim, &data);
  if (!ok) failed(std::string("cannot assemble the WebP: ") + WebPAnimEncoderGetError(anim));
  if (ok && std::fwrite(data.bytes, 1, data.size, file) != data.size) {
    failed("cannot write " + temporary + ": " + std::strerror(errno));
    ok = false;
  }
  WebPDataClear(&data);
  WebPAnimEncoderDelete(anim);
  anim = nullptr;
  return ok;
}

bool ends(const std::string& name, const std::string& tail) {
  std::string n = name;
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n.size() >= tail.size() && n.compare(n.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool open(const std::string& to, int width, std::string& error) {
  making = ends(to, ".gif") ? kind::gif : ends(to, ".webp") ? kind::webp : kind::none;
  if (making == kind::none) {
    error = to + " is neither a .gif nor a .webp";
    return false;
  }
  if (width < 4 || width > 16384 || width % 4) {
    error = "the timelapse's width must be a multiple of 4 from 4 to 16384, not " + std::to_string(width);
    making = kind::none;
    return false;
  }
  w = width;
  h = width * 3 / 4;
  count = 0;
  path = to;
  trouble.clear();
  before.clear();
  holding = false;
  const int fd = pc::newfile(path, ".part", temporary);
  file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!file) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      std::remove(temporary.c_str());
    }
    making = kind::none;
    return false;
  }
  if (making == kind::gif ? opengif(error) : openwebp(error)) return true;
  std::string ignored;
  close(ignored);
  return false;
}

void frame(const std::uint8_t* screen) {
  if (making == kind::none) return;
  std::vector<std::uint8_t> rgb = display::shown(screen, pc::SCREENW, pc::SCREENH, w, h);
  if (making == kind::gif) {
    part p = changed(rgb);
    if (holding) put(held, STEPMS);
    held = std::move(p);
    holding = true;
  } else {
    addwebp(rgb);
  }
  before = std::move(rgb);
  count++;
}

int frames() { return count; }

bool close(std::string& error) {
  if (making == kind::none) return true;
  if (making == kind::gif) {
    if (holding) put(held, HOLDMS);
    holding = false;
    held = part();
    int e = 0;
    if (gif && EGifCloseFile(gif, &e) != GIF_OK) failed("cannot write " + temporary + ": " + GifErrorString(e));
    gif = nullptr;
  } else if (anim) {
    endwebp();
  }
  if (std::fclose(file) != 0) failed("cannot write " + temporary + ": " + std::strerror(errno));
  file = nullptr;
  if (trouble.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
    failed("cannot create " + path + ": " + std::strerror(errno));
  if (!trouble.empty()) std::remove(temporary.c_str());
  before.clear();
  before.shrink_to_fit();
  making = kind::none;
  error = trouble;
  return trouble.empty();
}

}  // namespace timelapse
