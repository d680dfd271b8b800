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
#include <vector>
#include "host/display.h"
#include "host/gifpart.h"
#include "host/outfile.h"
#include "pc/machine.h"
#include "pc/newfile.h"

namespace timelapse {

namespace {

// Holds one animation at a time in the variables below, so a session runs as open, any number of
// frame calls, then close. The name's ending picks the encoder, and each screen, scaled to w x h,
// goes to it through put or addwebp. Failures after the start do not stop the caller: the first is
// kept in trouble, and close returns it.
enum class kind { none, gif, webp };
kind making = kind::none;
int w = 0, h = 0, count = 0;
// An empty trouble means that nothing has failed since open; close decides by it whether temporary
// becomes path.
std::string path, temporary, trouble;
bool straight = false;  // path is a device or pipe, written into as the frames come
std::FILE* file = nullptr;
std::vector<std::uint8_t> before;  // the last frame's pixels, r, g, b

// --- GIF ---------------------------------------------------------------------------------------------

GifFileType* gif = nullptr;
// The frame held back.
gifpart::part held;
// True while held is a frame not yet written.
bool holding = false;

// giflib's write callback: a short count returned here makes the giflib call that is under way
// fail.
int tofile(GifFileType* g, const GifByteType* bytes, int n) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(n), static_cast<std::FILE*>(g->UserData)));
}

// Only the first reason is kept, as later failures mostly follow from it.
void failed(const std::string& what) {
  if (trouble.empty()) trouble = what;
}

void put(const gifpart::part& p, int ms) {
  if (!gif || !trouble.empty()) return;
  GraphicsControlBlock control{};
  // Each frame stays on the screen, because the next one holds only what changed and is drawn over
  // it.
  control.DisposalMode = DISPOSE_DO_NOT;
  // GIF counts delays in hundredths of a second: 250 ms becomes 25, 3000 ms becomes 300.
  control.DelayTime = ms / 10;
  control.TransparentColor = p.clear < 0 ? NO_TRANSPARENT_COLOR : p.clear;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  std::vector<GifColorType> colours;
  for (const gifpart::colour& c : p.colours) colours.push_back(GifColorType{c.r, c.g, c.b});
  // giflib makes a map only for a power of two of colours, so p.colours must have such a size.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  bool ok = map && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
            EGifPutImageDesc(gif, p.x, p.y, p.w, p.h, false, map) == GIF_OK;
  for (int row = 0; ok && row < p.h; row++)
    ok = EGifPutLine(gif, const_cast<GifByteType*>(&p.indexes[static_cast<std::size_t>(row) * p.w]), p.w) == GIF_OK;
  // The image descriptor took its own copy of the map, so this one is freed whether or not the
  // writing worked.
  GifFreeMapObject(map);
  if (!ok) failed("cannot write " + temporary + ": " + GifErrorString(gif->Error));
}

bool opengif(std::string& error) {
  int e = 0;
  gif = EGifOpen(file, tofile, &e);
  if (!gif) {
    error = std::string("cannot start the GIF: ") + GifErrorString(e);
    return false;
  }
  // The extensions used here need GIF89a, and the version must be set before the screen descriptor
  // writes the header.
  EGifSetGifVersion(gif, true);
  // No global colour map: each frame brings its own.
  if (EGifPutScreenDesc(gif, w, h, 8, 0, nullptr) != GIF_OK) {
    error = "cannot write " + temporary + ": " + GifErrorString(gif->Error);
    return false;
  }
  // Played over and over, as viewers do with a NETSCAPE2.0 block.
  static const GifByteType netscape[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // The block's number, 1, then the loop count in two bytes, low first; 0 repeats without end.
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
  // In lossless mode this sets the effort spent on packing, not how true the picture is.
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
  // Has the import fill the ARGB pixels, which lossless coding works on, instead of YUV.
  picture.use_argb = 1;
  picture.width = w;
  picture.height = h;
  // The timestamp is the frame's start, and count does not yet include this frame: the first
  // starts at 0 ms, the fourth at 750.
  const bool ok = WebPPictureImportRGB(&picture, rgb.data(), w * 3) &&
                  WebPAnimEncoderAdd(anim, &picture, count * STEPMS, &config);
  WebPPictureFree(&picture);
  if (!ok) failed(std::string("cannot encode a WebP frame: ") + WebPAnimEncoderGetError(anim));
}

bool endwebp() {
  WebPData data;
  WebPDataInit(&data);
  // The last frame's start plus its hold: with four frames, 3 * 250 + 3000 = 3750 ms.
  const int end = (count > 0 ? count - 1 : 0) * STEPMS + HOLDMS;
  // A null frame carries the end time, from which the encoder learns how long the last frame
  // shows.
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

// Only name is lowered, so tail must be given in lower case: SHOW.GIF ends in .gif.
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
  // A multiple of 4 keeps the 4:3 height whole: 640 gives 480, and the smallest, 4, gives 3.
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
  // A device or pipe takes the frames as they come; a file is written beside and renamed at the end.
  straight = outfile::direct(path);
  const int fd = straight ? -1 : pc::newfile(path, ".part", temporary);
  if (straight) {
    temporary = path;
    file = outfile::opendirect(path, error);
  } else {
    file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  }
  // The reason is already in error, from opendirect.
  if (!file && straight) {
    making = kind::none;
    return false;
  }
  if (!file) {
    // The message is made before the clean-up below, which could change errno.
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
    gifpart::part p = gifpart::make(rgb, before, w, h);
    // A newer frame has come, so the held one is not the last and gets the ordinary delay.
    if (holding) put(held, STEPMS);
    held = std::move(p);
    holding = true;
  } else {
    addwebp(rgb);
  }
  before = std::move(rgb);
  // Raised only after addwebp, which reckons the frame's time from it.
  count++;
}

// The count outlasts close, so it can still be asked for afterwards.
int frames() { return count; }

bool close(std::string& error) {
  if (making == kind::none) return true;
  if (making == kind::gif) {
    if (holding) put(held, HOLDMS);
    holding = false;
    held = gifpart::part();
    int e = 0;
    // Writes the GIF's trailer but leaves file open, since giflib was given only a callback;
    // fclose below ends it.
    if (gif && EGifCloseFile(gif, &e) != GIF_OK) failed("cannot write " + temporary + ": " + GifErrorString(e));
    gif = nullptr;
  } else if (anim) {
    endwebp();
  }
  // Buffered bytes may reach the disk only here, so a full disk can first show now; hence the
  // rename waits for it.
  if (std::fclose(file) != 0) failed("cannot write " + temporary + ": " + std::strerror(errno));
  file = nullptr;
  if (!straight && trouble.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
    failed("cannot create " + path + ": " + std::strerror(errno));
  // Also reached when the rename itself failed, so no temporary stays behind.
  if (!straight && !trouble.empty()) std::remove(temporary.c_str());
  before.clear();
  before.shrink_to_fit();
  // From here frame does nothing and a second close returns true.
  making = kind::none;
  error = trouble;
  return trouble.empty();
}

}  // namespace timelapse
