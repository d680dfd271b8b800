// What the window knows of the picture: the one last saved with F5 or loaded with F6 (or the empty
// screen at the start), whether the picture on the screen differs from it, and the window's title.
#include <cstring>
#include "loop/loop.h"
#include "window/window.h"

namespace window {

namespace {

constexpr int top = 15, bottom = 335;  // the picture's rows, as a picture file holds them
constexpr std::size_t rows = static_cast<std::size_t>(bottom - top + 1) * pc::SCREENW;

std::array<std::uint8_t, rows> disk{};  // the picture as it is on the disk: all black at the start
std::string name;                       // its file, empty until one is saved or loaded
bool wassaved = false;                  // the last one was saved (not loaded)
std::string note;                       // a standing note for the title
std::string shown;                      // the title as it stands

// The screen without the crosshair: while the crosshair is up, every point of it shows the overlay
// colour chosen from the centre, and the colours it covers are in safe.
void uncover(screen& s) {
  std::array<std::size_t, 20> at{};
  std::array<bool, 20> seen{};
  const tintora::i16 colour = tintora::xcolor(tintora::safe[5]);  // point 5 is the centre
  for (int k = 0; k < 20; k++) {
    const int x = tintora::screenx(static_cast<tintora::i16>(k < 10 ? tintora::row - 5 + k : tintora::row));
    const int y = tintora::screeny(static_cast<tintora::i16>(k < 10 ? tintora::column : tintora::column - 15 + k));
    if (x < 0 || x >= pc::SCREENW || y < 0 || y >= pc::SCREENH) continue;  // points the EGA never drew
    at[static_cast<std::size_t>(k)] = static_cast<std::size_t>(y) * pc::SCREENW + static_cast<std::size_t>(x);
    seen[static_cast<std::size_t>(k)] = true;
    if (s[at[static_cast<std::size_t>(k)]] != colour) return;  // the crosshair is down
  }
  for (std::size_t k = 0; k < 20; k++)
    if (seen[k]) s[at[k]] = static_cast<std::uint8_t>(tintora::safe[k]);
}

bool differs(const screen& now) {
  if (!drawing()) return false;  // the title page draws no picture
  screen s = now;
  uncover(s);
  return std::memcmp(&s[static_cast<std::size_t>(top) * pc::SCREENW], disk.data(), rows) != 0;
}

}  // namespace

void held(const std::string& file, bool saved) {
  screen s;
  egascreen(s);
  std::memcpy(disk.data(), &s[static_cast<std::size_t>(top) * pc::SCREENW], rows);
  name = file;
  wassaved = saved;
  retitle();
}

bool changed() {
  screen s;
  egascreen(s);
  return differs(s);
}

std::string whatislost() {
  if (name.empty()) return "The picture has not been saved.";
  if (wassaved) return "The picture has changed since it was saved as " + name + ".";
  return "The picture has changed since " + name + " was loaded.";
}

void titlenote(const std::string& text) {
  note = text;
  retitle();
}

void retitle() {
  std::string t = "Tintora";
  if (drawing()) {
    screen s;
    egascreen(s);
    const std::string position = "x " + std::to_string(tintora::screenx(tintora::row)) + " y " +
                                 std::to_string(tintora::screeny(tintora::column));
    t = (differs(s) ? "*" : "") + (name.empty() ? std::string("new picture") : name) + " \u2014 " + position +
        " \u2014 Tintora";
  }
  if (!note.empty()) t += " \u2014 " + note;
  if (t == shown) return;
  shown = t;
  SDL_SetWindowTitle(win, t.c_str());
}

}  // namespace window
