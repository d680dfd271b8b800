// What the window knows of the picture: the one last saved with F5 or loaded with F6 (or the empty
// screen at the start), whether the picture on the screen differs from it, and the window's title.
#include <cstring>
#include "host/names.h"
#include "loop/loop.h"
#include "journal/journal.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "window/window.h"

namespace window {

namespace {

constexpr int top = tintora::TOPROW, bottom = tintora::BOTTOMROW;  // the rows a picture file holds
constexpr std::size_t rows = static_cast<std::size_t>(bottom - top + 1) * pc::SCREENW;

std::array<std::uint8_t, rows> disk{};  // the picture as it is on the disk: all black at the start
std::string name;                       // its file, empty until one is saved or loaded
bool wassaved = false;                  // the last one was saved (not loaded)
bool begun = false;                     // the title page is over
std::string wanted;                     // the picture to load after the title page
std::string shown;                      // the title as it stands

// The screen indexes of the 20 points of a crosshair at plane point (x, y), as the program's
// overlays place them; seen is false for points the EGA never drew.
void points(int x1, int y1, std::array<std::size_t, 20>& at, std::array<bool, 20>& seen) {
  for (std::size_t k = 0; k < 20; k++) {
    const int x = tintora::screenx(static_cast<tintora::i16>(k < 10 ? x1 - 5 + static_cast<int>(k) : x1));
    const int y = tintora::screeny(static_cast<tintora::i16>(k < 10 ? y1 : y1 - 15 + static_cast<int>(k)));
    seen[k] = x >= 0 && x < pc::SCREENW && y >= 0 && y < pc::SCREENH;
    at[k] = seen[k] ? static_cast<std::size_t>(y) * pc::SCREENW + static_cast<std::size_t>(x) : 0;
  }
}

// Whether every point of a crosshair at (x, y) shows colour, as an overlay drawn there does.
bool covered(const screen& s, int x, int y, std::uint8_t colour) {
  std::array<std::size_t, 20> at{};
  std::array<bool, 20> seen{};
  points(x, y, at, seen);
  for (std::size_t k = 0; k < 20; k++)
    if (seen[k] && s[at[k]] != colour) return false;
  return true;
}

// Puts back the colours an overlay at (x, y) covered.
void putback(screen& s, int x, int y, const std::array<tintora::i16, 25>& under) {
  std::array<std::size_t, 20> at{};
  std::array<bool, 20> seen{};
  points(x, y, at, seen);
  for (std::size_t k = 0; k < 20; k++)
    if (seen[k]) s[at[k]] = static_cast<std::uint8_t>(under[k]);
}

// The screen without the crosshair: while the crosshair is up, every point of it shows the overlay
// colour chosen from the centre, and the colours it covers are in safe.
void uncover(screen& s) {
  if (covered(s, tintora::row, tintora::column, static_cast<std::uint8_t>(tintora::xcolor(tintora::safe[5]))))
    putback(s, tintora::row, tintora::column, tintora::safe);
}

bool same(const screen& s) { return std::memcmp(&s[static_cast<std::size_t>(top) * pc::SCREENW], disk.data(), rows) == 0; }

// The screen without a first-point marker: a line's first point or a circle's centre, pending, is
// a crosshair in one overlay colour with the colours it covers in safety, and no change to the
// picture. The loop keeps the point's place to itself, so it is sought around the first pixel that
// differs from the disk: a marker spans 10 screen columns and at most 8 rows.
void unmark(screen& s) {
  std::size_t first = 0, last = 0;
  bool any = false;
  for (std::size_t i = 0; i < rows; i++)
    if (s[static_cast<std::size_t>(top) * pc::SCREENW + i] != disk[i]) {
      last = i;
      if (!any) first = i;
      any = true;
    }
  if (!any || last - first > 10 * pc::SCREENW) return;
  const int fx = static_cast<int>(first % pc::SCREENW), fy = top + static_cast<int>(first / pc::SCREENW);
  const std::uint8_t colour = static_cast<std::uint8_t>(tintora::xcolor(tintora::safety[5]));
  for (int x = fx - tintora::screenx(0) - 5; x <= fx - tintora::screenx(0) + 5; x++)
    for (int y = tintora::YMIN; y <= tintora::YMAX; y++) {
      const int sy = tintora::screeny(static_cast<tintora::i16>(y));
      if (sy < fy - 8 || sy > fy + 8) continue;
      if (!covered(s, x, y, colour)) continue;
      screen t = s;
      putback(t, x, y, tintora::safety);
      if (same(t)) {
        s = t;
        return;
      }
    }
}

}  // namespace

void fileclosed(const char* file, bool written) {
  if (names::kindof(file) != names::picture) return;
  // A save reads the picture with the crosshair down, and a load has just drawn it: the planes hold
  // the picture alone.
  screen s;
  pc::screenshot(s);
  std::memcpy(disk.data(), &s[static_cast<std::size_t>(top) * pc::SCREENW], rows);
  name = file;
  wassaved = written;
}

void keepaside(std::string& state) {
  state.assign(1, wassaved ? 's' : 'l');
  state.append(reinterpret_cast<const char*>(disk.data()), rows);
  state += name;
}

void putback(const std::string& state) {
  if (state.size() < 1 + rows) {
    disk.fill(0);
    name.clear();
    wassaved = false;
    return;
  }
  wassaved = state[0] == 's';
  std::memcpy(disk.data(), state.data() + 1, rows);
  name = state.substr(1 + rows);
}

bool changed(const screen& now) {
  if (!begun || pc::videomode != 16) return false;  // the title page and the program's end draw no picture
  screen s = now;
  uncover(s);
  if (same(s)) return false;
  unmark(s);
  return !same(s);
}

std::string whatislost() {
  if (name.empty()) return "The picture has not been saved.";
  if (wassaved) return "The picture has changed since it was saved as " + name + ".";
  return "The picture has changed since " + name + " was loaded.";
}

void retitle(const screen& now) {
  std::string t = "Tintora";
  if (begun && pc::videomode == 16) {
    const std::string position = "x " + std::to_string(tintora::screenx(tintora::row)) + " y " +
                                 std::to_string(tintora::screeny(tintora::column));
    t = (changed(now) ? "*" : "") + (name.empty() ? std::string("new picture") : name) + " (" + position +
        ") - Tintora";
  }
  if (!said.empty()) t += " - " + said;
  // ASCII only: in the C locale, Xlib cannot set the title's UTF-8 form, and the other shows mojibake.
  if (t == shown) return;
  shown = t;
  SDL_SetWindowTitle(win, t.c_str());
}

void keyread(std::uint8_t) {
  if (begun) return;
  begun = true;
  if (wanted.empty() || pc::rerunning()) return;
  // What the user would type: F6, the name, Enter. The codes go through the program's own prompt,
  // so a recording of the session holds them too.
  pc::pushext(pc::SCAN_F6);
  for (char c : wanted) pc::pushkey(static_cast<std::uint8_t>(c));
  pc::pushkey(pc::KEY_ENTER);
}

void opening(const std::string& stem) { wanted = stem; }

void follow() {
  static pc::listener ears;
  ears.key = keyread;
  ears.closed = fileclosed;
  pc::listen(ears);
  static journal::watcher eyes;
  eyes.keep = keepaside;
  eyes.put = putback;
  journal::watch(eyes);
}

}  // namespace window
