// What a front end knows of the picture: the one last saved with F5 or loaded with F6 (or the empty
// screen at the start), whether the picture on the screen differs from it, and the title.
#include "host/picture.h"
#include <cstring>
#include "host/names.h"
#include "journal/journal.h"
#include "pc/frontend.h"
#include "pc/keyboard.h"
#include "screen/screen.h"

namespace picture {

namespace {

constexpr int top = tintora::TOPROW, bottom = tintora::BOTTOMROW;  // the rows a picture file holds
static_assert(tintora::SCREENW == pc::SCREENW && tintora::SCREENH == pc::SCREENH, "one screen for the overlays");
constexpr std::size_t rows = static_cast<std::size_t>(bottom - top + 1) * pc::SCREENW;

std::array<std::uint8_t, rows> disk{};  // the picture as it is on the disk: all black at the start
std::string name;                       // its file, empty until one is saved or loaded
bool wassaved = false;                  // the last one was saved (not loaded)
bool begun = false;                     // the title page is over
std::string wanted;                     // the picture to load after the title page

bool same(const screen& s) { return std::memcmp(&s[static_cast<std::size_t>(top) * pc::SCREENW], disk.data(), rows) == 0; }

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

// What the user would type: F6, the name, Enter. The codes go through the program's own prompt, so a
// recording of the session holds them too.
void load(const std::string& stem) {
  pc::pushext(pc::SCAN_F6);
  for (char c : stem) pc::pushkey(static_cast<std::uint8_t>(c));
  pc::pushkey(pc::KEY_ENTER);
}

void keyread(std::uint8_t) {
  if (begun) return;
  begun = true;
  if (wanted.empty() || pc::rerunning()) return;
  load(wanted);
  wanted.clear();
}

}  // namespace

bool changed(const screen& now) {
  if (!begun || pc::videomode != 16) return false;  // the title page and the program's end draw no picture
  // Without what the program says stands over the picture (the crosshair, a pending point's marker,
  // the cut-and-paste box): a first point marked and not yet used is no change.
  screen s = now;
  tintora::uncover(s.data());
  return !same(s);
}

std::string whatislost() {
  if (name.empty()) return "The picture has not been saved.";
  if (wassaved) return "The picture has changed since it was saved as " + name + ".";
  return "The picture has changed since " + name + " was loaded.";
}

std::string title(const screen& now, const std::string& said) {
  std::string t = "Tintora";
  if (begun && pc::videomode == 16) {
    int px = 0, py = 0;
    tintora::cursorat(px, py);
    const std::string position = "x " + std::to_string(px) + " y " + std::to_string(py);
    t = (changed(now) ? "*" : "") + (name.empty() ? std::string("new picture") : name) + " (" + position +
        ") - Tintora";
  }
  if (!said.empty()) t += " - " + said;
  return t;
}

void opening(const std::string& stem) { wanted = stem; }

bool open(const std::string& stem) {
  if (!begun) {
    wanted = stem;
    return true;
  }
  if (!journal::atrest() || pc::keywaiting()) return false;
  load(stem);
  return true;
}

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

}  // namespace picture
