// From the screen to the window's pixels: scaled sharp to 4:3 (host/scale.h) and shown through the
// fastest road the machine has. Only rows that changed are scaled and sent.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dirent.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>
#include <iostream>
#include <vector>
#include "host/scale.h"
#include "window/window.h"

namespace window {

namespace {

// Where the pixels go: the window's own framebuffer, or a texture of the window's size.
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
std::vector<std::uint32_t> pixels;  // the renderer's copy of the window, when that road is taken
int width = 0, height = 0;          // of the window in pixels, at the last present
SDL_Rect pic{};                     // where the picture lies in it
std::array<std::uint32_t, 16> colour{};  // the palette in the pixel format of the road

scale::view view;  // the picture's steps over the EGA screen
screen last{};     // the screen last shown

// Writes the rows of the window that show changed EGA rows (all of them when all is set) into
// target, a window of width x height with pitch bytes a row, and appends the row spans it wrote.
void draw(const screen& s, bool all, std::uint8_t* target, int pitch, std::vector<scale::span>& wrote) {
  scale::rows changed;
  if (all)
    changed.set();
  else if (!scale::changes(s.data(), last.data(), changed))
    return;
  last = s;
  if (all) {
    for (int y = 0; y < height; y++) std::memset(target + static_cast<std::ptrdiff_t>(y) * pitch, 0, static_cast<std::size_t>(width) * 4);
  }
  const std::size_t first = wrote.size();
  scale::sharp(view, s.data(), colour, changed, target + static_cast<std::ptrdiff_t>(pic.y) * pitch + pic.x * 4, pitch, wrote);
  for (std::size_t i = first; i < wrote.size(); i++) {
    wrote[i].from += pic.y;
    wrote[i].to += pic.y;
  }
  if (all) wrote.push_back({0, height});
}

void layout(int w, int h) {
  width = w;
  height = h;
  pic = fit(w, h);
  view = scale::layout(pic.w, pic.h);
}

// The window's framebuffer suits when it has four bytes a pixel, each colour in a byte of its own.
bool bytewise(const SDL_PixelFormat* f) {
  auto byte = [](std::uint32_t m) { return m == 0xFFu || m == 0xFF00u || m == 0xFF0000u || m == 0xFF000000u; };
  return f->BytesPerPixel == 4 && byte(f->Rmask) && byte(f->Gmask) && byte(f->Bmask);
}

void palette(const SDL_PixelFormat* f) {
  for (int i = 0; i < 16; i++)
    colour[static_cast<std::size_t>(i)] =
        SDL_MapRGB(f, pc::palette[static_cast<std::size_t>(i)] >> 16 & 0xFF, pc::palette[static_cast<std::size_t>(i)] >> 8 & 0xFF,
                   pc::palette[static_cast<std::size_t>(i)] & 0xFF);
}

// A GPU shows itself to this process as a render node or a vendor's device; without one, GL can run
// only on a software rasteriser, which costs more than drawing the pixels directly.
bool gpudevice() {
  bool found = false;
  if (DIR* d = opendir("/dev/dri")) {
    while (const dirent* e = readdir(d))
      if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
    closedir(d);
  }
  return found || access("/dev/nvidia0", F_OK) == 0;
}

// The GL of a renderer, when it draws in software: the rasterisers Mesa and others ship for machines
// without a GPU.
bool softwaregl() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using getstring = const unsigned char* (*)(unsigned int);
  const auto glgetstring = reinterpret_cast<getstring>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = glgetstring ? glgetstring(0x1F01) : nullptr;  // GL_RENDERER
  if (!name) return true;
  const std::string gl = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "lavapipe"})
    if (gl.find(soft) != std::string::npos) return true;
  return false;
}

bool x11(SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(win, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// The window's size in pixels as the X server has it. Where no window manager takes a window to
// full screen, SDL takes the display's size for the window's while the window keeps its own, and a
// picture drawn for SDL's size would show only its corner.
void realsize(int limitw, int limith, int& w, int& h) {
  w = limitw;
  h = limith;
  SDL_SysWMinfo info;
  if (!x11(info)) return;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return;
  w = std::min(w, a.width);
  h = std::min(h, a.height);
}

[[noreturn]] void fail() {
  std::cerr << "tintora: cannot draw in the window (" << SDL_GetError() << ")\n";
  std::exit(1);
}

}  // namespace

SDL_Rect fit(int w, int h) {
  SDL_Rect r;
  r.w = std::min(w, h * 4 / 3);
  r.h = r.w * 3 / 4;
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

void opendisplay() {
  // Whoever names a renderer for SDL gets it; otherwise a GPU's renderer, if there is a GPU.
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((asked && *asked) || gpudevice()) {
    renderer = SDL_CreateRenderer(win, -1, asked && *asked ? 0 : SDL_RENDERER_ACCELERATED);
    if (renderer && !(asked && *asked) && softwaregl()) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (!renderer && asked && *asked) fail();
  }
  if (!renderer) {
    // Without this, SDL backs the window's framebuffer with a GL renderer of its own where it can.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(win);
    if (!surface) fail();
    if (!bytewise(surface->format)) {
      renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);  // it converts the pixels
      if (!renderer) fail();
    }
  }
}

void present(const screen& s, bool all) {
  if (!renderer) {
    // Without this, SDL backs the window's framebuffer with a GL renderer of its own where it can.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(win);  // a new one after every resize
    if (!surface) return;
    static SDL_Surface* was = nullptr;
    if (all || surface != was) {
      was = surface;
      int w = 0, h = 0;
      realsize(surface->w, surface->h, w, h);
      layout(w, h);
      palette(surface->format);
      all = true;
    }
    std::vector<scale::span> wrote;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    draw(s, all, static_cast<std::uint8_t*>(surface->pixels), surface->pitch, wrote);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::vector<SDL_Rect> spans;
    if (all)
      spans = {{0, 0, width, height}};
    else
      for (const scale::span& r : wrote) spans.push_back({0, r.from, width, r.to - r.from});
    if (!spans.empty()) SDL_UpdateWindowSurfaceRects(win, spans.data(), static_cast<int>(spans.size()));
    return;
  }
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  static int outw = 0, outh = 0;  // the renderer's size at the last layout
  if (all || w != outw || h != outh || !texture) {
    outw = w;
    outh = h;
    realsize(outw, outh, w, h);
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, std::max(w, 1), std::max(h, 1));
    if (!texture) fail();
    layout(w, h);
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int i = 0; i < 16; i++) colour[static_cast<std::size_t>(i)] = 0xFF000000u | pc::palette[static_cast<std::size_t>(i)];
    all = true;
  }
  std::vector<scale::span> wrote;
  draw(s, all, reinterpret_cast<std::uint8_t*>(pixels.data()), width * 4, wrote);
  int top = height, bottom = 0;
  for (const scale::span& r : wrote) {
    top = std::min(top, r.from);
    bottom = std::max(bottom, r.to);
  }
  if (top >= bottom) return;
  const SDL_Rect rows = {0, top, width, bottom - top};
  SDL_UpdateTexture(texture, &rows, &pixels[static_cast<std::size_t>(top) * static_cast<std::size_t>(width)], width * 4);
  const SDL_Rect whole = {0, 0, width, height};
  SDL_RenderCopy(renderer, texture, nullptr, &whole);
  SDL_RenderPresent(renderer);
}

bool fullscreenbywm() {
  SDL_SysWMinfo info;
  if (!x11(info)) return true;  // elsewhere the desktop itself does it
  Display* d = info.info.x11.display;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                        1, False, XA_WINDOW, &type, &format, &n, &left, &data) == Success &&
                     n == 1;
  if (data) XFree(data);
  return found;
}

bool topicture(int x, int y, int& ex, int& ey) {
  // Window points are in the window's units; on a display that scales, the pixels are more.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(win, &ww, &wh);
  if (ww <= 0 || wh <= 0 || width <= 0) return false;
  const long px = static_cast<long>(x) * width / ww - pic.x, py = static_cast<long>(y) * height / wh - pic.y;
  if (px < 0 || py < 0 || px >= pic.w || py >= pic.h) return false;
  ex = static_cast<int>(px * pc::SCREENW / pic.w);
  ey = static_cast<int>(py * pc::SCREENH / pic.h);
  return true;
}

}  // namespace window
