// Sessions shared by a link, in the page: the session so far made into the part of the address from
// #s= on (deflated by the browser, in base64url by the same code as the runner's), and a link the
// page was opened with read back (inflated by the browser within the runner's limit, checked by the
// same code) as the session to run: it runs again from power-on to where it was shared, and goes on
// live from there. As it runs again, the screen is kept at the rests the runner's timelapse takes
// (at the first, and after every step), for the page to play back.
#include <emscripten.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "host/display.h"
#include "host/gifpart.h"
#include "host/scale.h"
#include "host/share.h"
#include "host/timelapse.h"
#include "journal/journal.h"
#include "pc/frontend.h"
#include "pc/listen.h"
#include "pc/machine.h"
#include "web/web.h"

namespace {

std::string given;  // what the page hands over: its address, or a link's inflated text
std::string out;    // what the page takes: the session's text, a link

// --- The timelapse of a link's session ----------------------------------------------------------------

using screen = std::array<std::uint8_t, pc::SCREENW * pc::SCREENH>;
// At most this many screens are kept (some 57 MB): past it every other one goes, and from then on
// only every other rest after a step is kept, then every fourth, and so on.
constexpr std::size_t MOST = 256;
std::vector<screen> frames;
std::size_t every = 1, rests = 0;
bool lapsing = false, rested = false, stepped = false;

void keep() {
  screen s;
  pc::screenshot(s);
  if (!frames.empty() && rests++ % every) return;
  frames.push_back(s);
  if (frames.size() <= MOST) return;
  for (std::size_t i = 0; 2 * i < frames.size(); i++) frames[i] = frames[2 * i];
  frames.resize((frames.size() + 1) / 2);
  every *= 2;
}

// Heard while the link's session runs again; live from then on, nothing more.
pc::listener ears = [] {
  pc::listener l;
  l.rest = [](bool, bool) {
    if (!lapsing || !pc::rerunning()) return;
    if (!rested || stepped) keep();
    rested = true;
    stepped = false;
  };
  l.step = [] {
    if (lapsing && pc::rerunning()) stepped = true;
  };
  return l;
}();

scale::view shown;
std::vector<std::uint32_t> pixels;
std::vector<std::uint8_t> gifbefore;  // the GIF frame before, as the monitor shows it
gifpart::part gif;
std::vector<std::uint32_t> giffacts;


}  // namespace

// The page hands bytes over by asking for room for size of them and filling it.
extern "C" EMSCRIPTEN_KEEPALIVE char* web_given(int size) {
  given.assign(static_cast<std::size_t>(size), '\0');
  return given.data();
}

// The page's address into given; 0 when it has no session in it.
EM_JS(int, page_address, (), {
  const at = location.href.indexOf('#s=');
  if (at < 0) return 0;
  const text = location.href.slice(at);
  const size = lengthBytesUTF8(text);
  stringToUTF8(text, Module._web_given(size), size + 1);
  return 1;
});
// Inflates size bytes of raw deflate at bytes into given, at most limit of them: 0 when done, 1 past
// the limit, 2 when the data is damaged or cut short.
EM_ASYNC_JS(int, page_inflate, (const void* bytes, int size, double limit), {
  return await Module.page.share.inflate(HEAPU8.slice(bytes, bytes + size), limit);
});

namespace web {

bool linked(std::string& error) {
  if (!page_address()) return false;
  std::string deflated;
  const std::string url = given;
  if (!share::unwrap(url, deflated, error)) return true;
  const int r = page_inflate(deflated.data(), static_cast<int>(deflated.size()), static_cast<double>(share::TEXTLIMIT));
  if (r == 1) {
    error = "the link inflates to more than " + std::to_string(share::TEXTLIMIT) + " bytes";
    return true;
  }
  if (r != 0) {
    error = "the link is damaged: its deflate data is not valid or is cut short";
    return true;
  }
  std::string text;
  text.swap(given);
  std::string problem;
  if (!share::check(text, error)) return true;
  if (!journal::load(text, problem) || !problem.empty()) {
    error = "the link is damaged: " + (problem.empty() ? std::string("it holds no session") : problem);
    journal::load("", problem);  // nothing of it stays
    problem.clear();
    return true;
  }
  lapsing = true;
  pc::listen(ears);
  return true;
}

}  // namespace web

extern "C" {

// The session so far as a link's text, for the page to deflate.
EMSCRIPTEN_KEEPALIVE const char* web_sharetext() {
  out = journal::shared();
  return out.c_str();
}

// The deflated bytes in given as the part of the address from #s= on.
EMSCRIPTEN_KEEPALIVE const char* web_sharelink() {
  out = share::MARK + share::base64url(given);
  return out.c_str();
}

// The session has run again and waits live: its screen is the last frame, unless the last one kept
// shows it. How many frames there are.
EMSCRIPTEN_KEEPALIVE int web_lapsed() {
  if (lapsing) {
    lapsing = false;
    screen s;
    pc::screenshot(s);
    if (frames.empty() || frames.back() != s) frames.push_back(s);
  }
  return static_cast<int>(frames.size());
}

// Frame i scaled sharp to w x h for a canvas, RGBA, as the page's screen is scaled.
EMSCRIPTEN_KEEPALIVE const void* web_frame(int i, int w, int h) {
  if (i < 0 || static_cast<std::size_t>(i) >= frames.size()) return nullptr;
  if (shown.w != w || shown.h != h) {
    shown = scale::layout(std::clamp(w, 1, 8192), std::clamp(h, 1, 8192));
    pixels.assign(static_cast<std::size_t>(shown.w) * static_cast<std::size_t>(shown.h), 0);
  }
  scale::rows all;
  all.set();
  std::vector<scale::span> wrote;
  scale::sharp(shown, frames[static_cast<std::size_t>(i)].data(), web::rgbapalette, all, reinterpret_cast<std::uint8_t*>(pixels.data()),
               shown.w * 4, wrote);
  return pixels.data();
}

// Frame i of the GIF download, w pixels wide, as the runner's --timelapse writes it: x, y, width,
// height, the clear index (or 0xFFFFFFFF), the delay in hundredths, the number of colours, where
// the indexes lie, then the colours 0xRRGGBB. Frames are asked for in order from 0.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* web_gifframe(int i, int w) {
  if (i < 0 || static_cast<std::size_t>(i) >= frames.size()) return nullptr;
  const int h = w * 3 / 4;
  std::vector<std::uint8_t> rgb = display::shown(frames[static_cast<std::size_t>(i)].data(), pc::SCREENW, pc::SCREENH, w, h);
  if (i == 0) gifbefore.clear();
  gif = gifpart::make(rgb, gifbefore, w, h);
  gifbefore = std::move(rgb);
  const bool last = static_cast<std::size_t>(i) + 1 == frames.size();
  giffacts = {static_cast<std::uint32_t>(gif.x), static_cast<std::uint32_t>(gif.y), static_cast<std::uint32_t>(gif.w),
              static_cast<std::uint32_t>(gif.h), static_cast<std::uint32_t>(gif.clear),
              static_cast<std::uint32_t>((last ? timelapse::HOLDMS : timelapse::STEPMS) / 10),
              static_cast<std::uint32_t>(gif.colours.size()),
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(gif.indexes.data()))};
  for (const gifpart::colour& c : gif.colours)
    giffacts.push_back(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
  return giffacts.data();
}

}  // extern "C"
