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
#include <vector>
#include "host/cups.h"
#include "host/display.h"
#include "journal/journal.h"
#include "host/options.h"
#include "host/png.h"
#include "host/record.h"
#include "host/startup.h"
#include "loop/loop.h"
#include "window/icon.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "window/window.h"

namespace window {

SDL_Window* win = nullptr;
std::string said;
std::string note;

namespace {

bool stale = true;   // the program may have drawn since the screen was last shown
Uint64 shown = 0;    // SDL ticks when it was
card up = card::none;  // the card over the picture
std::string lost;      // what the question says is lost
screen titled{};       // the screen when the title was last made
Uint64 noteends = 0;   // SDL ticks when the note goes

constexpr Uint64 notetime = 4000;  // ms a note stays up: long enough to read twice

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

// Shows the screen, with the card that is up over it. The title follows what the screen shows.
void show(bool all = false) {
  static screen s;
  pc::screenshot(s);
  stale = false;
  shown = SDL_GetTicks64();
  if (up != card::none) drawcard(up, lost, s);
  else if (all || s != titled) {
    titled = s;
    retitle(s);
  }
  if (!note.empty() && shown >= noteends) note.clear();
  if (up == card::none) drawnote(note, s);
  present(s, all);
}

// How long an event wait may be, in ms, so that a note goes when its time is up: -1 for no limit.
int waitlimit() {
  if (note.empty()) return -1;
  const Uint64 now = SDL_GetTicks64();
  return now >= noteends ? 0 : static_cast<int>(noteends - now);
}

// Waits for an event: false when none came, the wait having been cut short for a note.
bool waitevent(SDL_Event& e) {
  const int limit = waitlimit();
  if (limit < 0) {
    if (SDL_WaitEvent(&e)) return true;
    SDL_Delay(10);  // the event queue failed: retry without spinning
    return false;
  }
  if (SDL_WaitEventTimeout(&e, limit)) return true;
  stale = true;  // shown again, without the note once its time is up
  return false;
}

[[noreturn]] void quit() {
  pc::closeprinters();
  journal::finish();
  std::exit(0);  // without SDL_Quit, as at the program's own end
}

void closing();

// Shift, Ctrl, Alt and the locks answer nothing: they are half of a key yet to come.
bool modifier(SDL_Scancode k) {
  return (k >= SDL_SCANCODE_LCTRL && k <= SDL_SCANCODE_RGUI) || k == SDL_SCANCODE_CAPSLOCK ||
         k == SDL_SCANCODE_NUMLOCKCLEAR || k == SDL_SCANCODE_MODE;
}

// Puts the card over the picture until a key or a click answers it: 1 when the answer is to quit.
// The program sees none of it, not even the text of the key that closes the card.
int answer(card c) {
  up = c;
  show();
  int result = -1;
  bool quitting = false;
  while (result < 0) {
    SDL_Event e;
    if (!waitevent(e)) continue;
    switch (e.type) {
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (c == card::question && e.key.keysym.sym == SDLK_y) result = 1;
        else if (!modifier(e.key.keysym.scancode)) result = 0;
        break;
      case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        if (c == card::help) {
          result = 0;
          break;
        }
        int ex = 0, ey = 0;
        if (topicture(e.button.x, e.button.y, ex, ey)) result = cardbutton(c, lost, ex, ey);
        break;
      }
      case SDL_WINDOWEVENT:
        show(true);
        break;
      case SDL_QUIT:  // while the help card is up; the question is already asking
        if (c == card::help) {
          quitting = true;
          result = 0;
        }
        break;
      default:
        break;
    }
  }
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_TEXTINPUT);
  up = card::none;
  show();
  if (quitting) closing();
  return result;
}

// The desktop's own question box; false when it cannot show one (an X server without the fonts
// it needs, say). Enter and Esc both keep the program: the safe answer is the default.
bool nativequestion(const std::string& text, int& result) {
  if (SDL_getenv("TINTORA_TEST_NO_NATIVE_BOX")) return false;  // the tests' way to reach the card
  const SDL_MessageBoxButtonData buttons[] = {
      {0, 1, "Quit without saving"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Keep drawing"},
  };
  const std::string message = text + " Quit Tintora and lose it?";
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  win,
                                  "Tintora",
                                  message.c_str(),
                                  2,
                                  buttons,
                                  nullptr};
  return SDL_ShowMessageBox(&box, &result) == 0;
}

// The close button, and Esc y (the program's end taken back to its wait before the Esc): at once
// when nothing would be lost, else only after the question says Quit.
void closing() {
  screen s;
  pc::screenshot(s);
  if (!picture::changed(s)) quit();
  lost = picture::whatislost();
  show();  // after Esc y, the picture again rather than the program's exit prompt
  stale = true;
  int result = 0;
  if (!nativequestion(lost, result)) result = answer(card::question);
  if (result == 1) quit();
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
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:  // what the renderer held went with the device: drawn anew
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
    const int limit = waitlimit();
    const int left = static_cast<int>(end - now);
    if (SDL_WaitEventTimeout(&e, limit < 0 ? left : std::min(left, limit))) handle(e);
    else if (limit >= 0 && limit <= left) stale = true;  // the note's time is up: shown without it
  }
}

void seticon() {
  constexpr int n = 64;
  static std::vector<std::uint32_t> pixels;  // SDL copies the icon, but only when it sets it
  pixels = icon::draw(n);
  for (std::uint32_t& p : pixels) p |= 0xFF000000u;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return;  // a window without its icon is still the window
  SDL_SetWindowIcon(win, s);
  SDL_FreeSurface(s);
}

// Opens at the largest 4:3 size whose picture is a whole multiple of the 640 pixels across and that
// fits in 90 % of the display: every EGA pixel column is then equally wide.
void openwindow() {
  SDL_Rect desk{0, 0, 1024, 768};
  SDL_GetDisplayBounds(0, &desk);
  int w = pc::SCREENW;
  while (w + pc::SCREENW <= desk.w * 9 / 10 && (w + pc::SCREENW) * 3 / 4 <= desk.h * 9 / 10) w += pc::SCREENW;
  win = SDL_CreateWindow("Tintora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, w * 3 / 4,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win) nodisplay(SDL_GetError());
  SDL_SetWindowMinimumSize(win, 320, 240);
  seticon();
  opendisplay();
  SDL_StartTextInput();
  show(true);
}

// After a session that did not end cleanly and left changes unsaved: bring it back, or keep it as a
// script. True when it is brought back.
bool recovery() {
  const std::string old = journal::unfinished();
  if (old.empty()) return false;
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
  };
  const SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, win, "Tintora",
                                  "Tintora did not end cleanly last time, and the picture had changes that were not "
                                  "saved. Bring that session back?",
                                  2, buttons, nullptr};
  int answer = 0;
  if (SDL_ShowMessageBox(&box, &answer) != 0) answer = 0;
  std::string problem;
  if (answer == 1 && journal::recover(old, problem)) {
    if (!problem.empty()) notice("the last session's journal is damaged (" + problem + "); brought back up to there");
    return true;
  }
  const std::string kept = journal::setaside(old);
  if (answer == 1 && !problem.empty()) notice(problem);
  if (!kept.empty()) notice("the last session is kept as " + kept);
  return false;
}

}  // namespace

void tell(const std::string& text) {
  note = text;
  noteends = SDL_GetTicks64() + notetime;
  stale = true;
}

void retitle(const screen& now) {
  static std::string shown;  // the title as it stands
  // ASCII only: in the C locale, Xlib cannot set the title's UTF-8 form, and the other shows mojibake.
  const std::string t = picture::title(now, said);
  if (t == shown) return;
  shown = t;
  SDL_SetWindowTitle(win, t.c_str());
}

void notice(const std::string& text) {
  std::cerr << "tintora: " << text << std::endl;
  said = text;
  if (win) {
    screen s;
    pc::screenshot(s);
    retitle(s);
  }
}

void takeback(bool forward) {
  stale = true;  // the program runs again and shows its screen at the next key wait
  if (forward)
    journal::redo();
  else
    journal::undo();
}

void togglefullscreen() {
  static SDL_Rect before{};  // where the window was before it filled the screen
  static bool own = false;   // filled by the window itself, not by a window manager
  if (own) {
    own = false;
    SDL_SetWindowBordered(win, SDL_TRUE);
    SDL_SetWindowPosition(win, before.x, before.y);
    SDL_SetWindowSize(win, before.w, before.h);
  } else if (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(win, 0);
    SDL_SetWindowSize(win, before.w, before.h);
  } else {
    SDL_GetWindowPosition(win, &before.x, &before.y);
    SDL_GetWindowSize(win, &before.w, &before.h);
    if (fullscreenbywm()) {
      SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      // No window manager to ask: with none, the X server places and sizes windows as they ask.
      SDL_Rect desk{};
      SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win), &desk);
      own = true;
      SDL_SetWindowBordered(win, SDL_FALSE);
      SDL_SetWindowPosition(win, desk.x, desk.y);
      SDL_SetWindowSize(win, desk.w, desk.h);
    }
  }
  show(true);
}

void helpcard() {
  cardseen();
  answer(card::help);
}

void screenshot(bool shown) {
  std::string name;
  struct stat st;
  for (int n = 1;; n++) {
    std::array<char, 32> b{};
    std::snprintf(b.data(), b.size(), shown ? "tintora-%03d-4x3.png" : "tintora-%03d.png", n);
    name = b.data();
    if (stat(name.c_str(), &st) != 0) break;
  }
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> screen{};
  pc::screenshot(screen);
  std::string error;
  if (shown ? display::write(name, screen.data(), error)
            : png::writeindexed(name, screen.data(), pc::SCREENW, pc::SCREENH, error)) {
    std::cout << "tintora: screenshot saved as " << name << std::endl;
    tell("Saved " + name);
  } else {
    std::cerr << "tintora: " << error << "\n";
    tell(error);
  }
}

}  // namespace window

namespace pc {

void fe_wait() {
  window::drain();
  while (!keywaiting()) {
    if (window::stale) window::show();
    SDL_Event e;
    if (window::waitevent(e)) window::handle(e);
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
                          "[OPTION]... [PICTURE.pcs]",
                          "Opens Tintora, the keyboard-driven 16-colour paint program, in a window; with a\n"
                          "picture, loads it after the title page as F6 would.",
                          startup::printeroptions("the folder Tintora works in"),
                          0};
  cmd.optional = 1;
  cmd.options.insert(cmd.options.begin(),
                     {"dir", "DIR", "work in DIR (default: the picture's folder; without a picture, the\n"
                                    "                        current folder, or $XDG_PICTURES_DIR/Tintora when that is home)"});
  cmd.options.push_back({"record", "FILE", "write every key the program reads to FILE, as a script for tintora-replay"});
  cmd.epilogue = window::keyshelp();
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;

  std::string error, folder, stem;
  if (!window::workfolder(o.value("dir"), o.args.empty() ? "" : o.args[0], folder, stem, error)) {
    std::cerr << "tintora: " << error << "\n";
    return 1;
  }
  if (!folder.empty()) o.values["dir"] = folder;
  std::string here;
  cups::use();
  if (!startup::machine(o, argv[0], here, error)) {
    std::cerr << "tintora: " << error << "\n";
    return 1;
  }

  journal::trouble = window::notice;
  journal::ending = window::closing;
  record::trouble = window::notice;
  if (o.has("record")) {
    if (!record::start(o.value("record"), "A Tintora session recorded by tintora --record; play it back with tintora-replay.",
                       error)) {
      std::cerr << "tintora: " << error << "\n";
      return 1;
    }
  }
  picture::follow();
  window::notes();

  // A signal ends the program as signals do; only the window's close button asks first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A paint program is no game: the desktop may blank the screen and keep compositing the window.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  window::startvideo();
  window::openwindow();
  // A session brought back is the one to go on with, not a picture named on the command line.
  if (!window::recovery()) picture::opening(stem);
  if (!journal::keep(error)) window::notice(error);

  journal::run();
  pc::closeprinters();
  journal::finish();
  // No SDL_Quit: a key that ends the program has just woken SDL's event wait, and SDL's wake-up message
  // to the window can reach the X server after SDL_Quit destroyed the window; Xlib then reports the
  // error while closing and ends the program with status 1. The window goes with the process.
  return 0;
}
