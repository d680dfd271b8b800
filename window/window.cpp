// tintora: the paint program in a window. The program runs on this, the main thread, as it ran on the
// PC; whenever it looks for a key or pauses, the window takes in its events and shows the screen.
// A program waiting for a key sleeps in the event wait, so an idle window costs nothing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include "host/options.h"
#include "host/png.h"
#include "host/startup.h"
#include "loop/loop.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "window/window.h"

namespace window {

namespace {

SDL_Window* win = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
bool stale = true;   // the program may have drawn since the screen was last shown
Uint64 shown = 0;    // SDL ticks when it was

constexpr Uint64 frame = 16;  // ms: a program that polls the keyboard is shown about 60 times a second

[[noreturn]] void nodisplay(const std::string& why) {
  std::cerr << "tintora: no display available (" << why << "); use tintora-replay to run a script without one\n";
  std::exit(1);
}

// SDL falls back on drivers that draw into memory when it finds no display; a window there would
// run unseen, so they count as no display unless asked for by name.
void startvideo() {
  // Looking for a display, SDL asks libwayland, which complains on stderr when there is no desktop
  // session; what went wrong is in SDL's error anyway.
  const int err = dup(2);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (err >= 0 && null >= 0) dup2(null, 2);
  const int started = SDL_Init(SDL_INIT_VIDEO);
  if (err >= 0 && null >= 0) dup2(err, 2);
  if (err >= 0) close(err);
  if (null >= 0) close(null);
  if (started != 0) nodisplay(SDL_GetError());
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && !(asked && driver == asked)) {
    SDL_Quit();
    nodisplay("no X11 or Wayland display found");
  }
}

// The EGA monitor showed its 640 x 350 pixels on a 4:3 tube; the picture keeps that shape and is
// centred in the window with black bars.
SDL_Rect picture() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer, &w, &h);
  SDL_Rect r;
  r.w = std::min(w, h * 4 / 3);
  r.h = r.w * 3 / 4;
  r.x = (w - r.w) / 2;
  r.y = (h - r.h) / 2;
  return r;
}

bool maketexture() {
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              pc::SCREENW, pc::SCREENH);
  return texture != nullptr;
}

// Shows the screen if it changed since it was last shown, or always when the window needs it drawn.
void show(bool always = false) {
  static std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> screen{}, last{};
  static bool drawn = false;
  pc::screenshot(screen);  // all colour 0 in text mode: the text screen shows black
  stale = false;
  shown = SDL_GetTicks64();
  if (drawn && !always && screen == last) return;
  last = screen;
  drawn = true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
    for (int y = 0; y < pc::SCREENH; y++) {
      auto* line = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
      for (int x = 0; x < pc::SCREENW; x++) line[x] = 0xFF000000u | pc::palette[screen[y * pc::SCREENW + x]];
    }
    SDL_UnlockTexture(texture);
  }
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect r = picture();
  SDL_RenderCopy(renderer, texture, nullptr, &r);
  SDL_RenderPresent(renderer);
}

// Closing the window loses the picture unless it was saved, so only Yes ends the program.
void closing() {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  win,
                                  "Tintora",
                                  "Quit Tintora? The picture has not been saved.",
                                  2,
                                  buttons,
                                  nullptr};
  int answer = 0;
  if (SDL_ShowMessageBox(&box, &answer) != 0) {
    std::cerr << "tintora: cannot ask before closing (" << SDL_GetError() << "); ESC y leaves the program\n";
    return;
  }
  if (answer != 1) return;
  pc::closeprinters();
  std::exit(0);  // without SDL_Quit, as at the program's own end
}

void handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      keydown(e.key);
      break;
    case SDL_TEXTINPUT:
      typed(e.text.text);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
        show(true);
      break;
    case SDL_RENDER_DEVICE_RESET:  // the texture went with the device
      SDL_DestroyTexture(texture);
      if (!maketexture()) nodisplay(SDL_GetError());
      show(true);
      break;
    case SDL_QUIT:
      closing();
      break;
    default:
      break;
  }
}

void drain() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
}

// Waits for events until the ms are up, or until a key is in the ring when that ends the wait.
void pass(int ms, bool keyends) {
  const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(ms);
  for (;;) {
    drain();
    if (keyends && pc::keywaiting()) return;
    if (stale) show();
    const Uint64 now = SDL_GetTicks64();
    if (now >= end) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(end - now))) handle(e);
  }
}

// Opens at a 4:3 size that fits the desktop, leaving room for the desktop's own bars.
void openwindow() {
  SDL_Rect desk{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desk);
  constexpr std::array<std::array<int, 2>, 3> sizes = {{{960, 720}, {800, 600}, {640, 480}}};
  int w = 0, h = 0;
  for (const auto& [cw, ch] : sizes) {
    w = cw;
    h = ch;
    if (cw <= desk.w && ch <= desk.h) break;
  }
  if (w > desk.w || h > desk.h) {
    w = std::max(320, std::min(desk.w, desk.h * 4 / 3) * 9 / 10);
    h = w * 3 / 4;
  }
  win = SDL_CreateWindow("Tintora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) nodisplay(SDL_GetError());
  SDL_SetWindowMinimumSize(win, 320, 240);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // crisp pixels, as on the tube
  renderer = SDL_CreateRenderer(win, -1, 0);
  if (!renderer) nodisplay(SDL_GetError());
  if (!maketexture()) nodisplay(SDL_GetError());
  SDL_StartTextInput();
  show();
}

}  // namespace

void togglefullscreen() {
  static int w = 0, h = 0;  // the window's size before it filled the screen
  if (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(win, 0);
    // Where no window manager takes the window to full screen, SDL keeps the screen's size as the
    // window's after it comes back, and the picture would be drawn for a window it is not in.
    SDL_SetWindowSize(win, w, h);
  } else {
    SDL_GetWindowSize(win, &w, &h);
    SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  show(true);
}

void screenshot() {
  std::string name;
  struct stat st;
  for (int n = 1;; n++) {
    std::array<char, 32> b{};
    std::snprintf(b.data(), b.size(), "tintora-%03d.png", n);
    name = b.data();
    if (stat(name.c_str(), &st) != 0) break;
  }
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> screen{};
  pc::screenshot(screen);
  std::string error;
  if (png::writeindexed(name, screen.data(), pc::SCREENW, pc::SCREENH, error))
    std::cout << "tintora: screenshot saved as " << name << std::endl;
  else
    std::cerr << "tintora: " << error << "\n";
}

}  // namespace window

namespace pc {

void fe_wait() {
  window::drain();
  while (!keywaiting()) {
    if (window::stale) window::show();
    SDL_Event e;
    if (SDL_WaitEvent(&e))
      window::handle(e);
    else
      SDL_Delay(10);  // the event queue failed: retry without spinning
    window::drain();
  }
  window::stale = true;
}

void fe_poll() {
  window::drain();
  if (SDL_GetTicks64() - window::shown >= window::frame) window::show();
  window::stale = true;  // the program runs on, and what it draws before it next waits must be shown then
}

void fe_delay(int ms) {
  window::stale = true;
  window::pass(ms, true);
  window::stale = true;
}

void fe_idle(int ms) {
  window::stale = true;
  window::pass(ms, false);
  window::stale = true;
}

}  // namespace pc

int main(int argc, char** argv) {
  options::parsed o;
  options::command cmd = {"tintora",
                          "[OPTION]...",
                          "Opens Tintora, the keyboard-driven 16-colour paint program, in a window.",
                          startup::printeroptions("the current folder"),
                          0};
  cmd.options.push_back({"record", "FILE", "write every key the program reads to FILE, as a script for tintora-replay"});
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;

  std::string here, error;
  if (!startup::machine(o, argv[0], here, error)) {
    std::cerr << "tintora: " << error << "\n";
    return 1;
  }

  if (o.has("record")) {
    if (!window::record(o.value("record"), error)) {
      std::cerr << "tintora: " << error << "\n";
      return 1;
    }
  }

  // A signal ends the program as signals do; only the window's close button asks first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A paint program is no game: the desktop may blank the screen and keep compositing the window.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  window::startvideo();
  window::openwindow();

  tintora::main();
  pc::closeprinters();
  // No SDL_Quit: a key that ends the program has just woken SDL's event wait, and SDL's wake-up message
  // to the window can reach the X server after SDL_Quit destroyed the window; Xlib then reports the
  // error while closing and ends the program with status 1. The window goes with the process.
  return 0;
}
