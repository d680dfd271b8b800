// The cards the window draws over the picture: the help card with every key, the quit question for
// when the desktop cannot show a box of its own, and the one-line notes of what the window did. All
// are text cells of the program's 8 x 14 glyphs in a double frame on the 80 x 25 cell screen (the
// cards centred), so they scale with the picture.
#include <sstream>
#include <vector>
#include "host/keycard.h"
#include "window/window.h"

namespace window {

namespace {

constexpr std::uint8_t paper = 1, ink = 15, hint = 14, frame = 11;  // EGA colours: blue, white, yellow, cyan

// The window's own keys, never seen by the program. The help card holds 23 lines of at most 76
// characters: with the frame, the whole 80 x 25 cell screen.
constexpr const char* windowkeys =
    "F11, Alt+Enter      full screen, and back\n"
    "F12, Ctrl+F5        screenshot tintora-NNN.png where Tintora works\n"
    "Shift+F12           the same as the monitor showed it: tintora-NNN-4x3.png\n"
    "Ctrl+Z, Ctrl+Y      undo the last step; bring it back (also Ctrl+Shift+Z)\n"
    "Shift+F1, Menu      a card of all the keys over the picture\n"
    "Close button        quits; asks first when the picture has unsaved changes";

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Words into lines of at most width characters.
std::vector<std::string> wrap(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string line;
  for (std::string w; words >> w;) {
    if (!line.empty() && line.size() + 1 + w.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + w;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct layout {
  std::string heading;
  std::vector<std::string> lines;
  std::vector<std::uint8_t> colours;  // of each line
  int left = 0, top = 0, w = 0, h = 0;  // the frame, in cells
};

constexpr const char* quitbutton = "[ Quit without saving ]";
constexpr const char* keepbutton = "[ Keep drawing ]";

layout arrange(card c, const std::string& lost) {
  layout l;
  if (c == card::help) {
    l.heading = " Tintora keys ";
    for (const std::string& s : split(keycard::programkeys)) {
      l.lines.push_back(s);
      l.colours.push_back(l.lines.size() == 1 ? hint : ink);
    }
    l.lines.push_back("");
    l.colours.push_back(ink);
    l.lines.push_back("The window's own keys, never seen by the program:");
    l.colours.push_back(hint);
    for (const std::string& s : split(windowkeys)) {
      l.lines.push_back(s);
      l.colours.push_back(ink);
    }
    l.lines.push_back("Any key closes this card.");
    l.colours.push_back(hint);
  } else {
    l.heading = " Quit Tintora? ";
    l.lines.push_back("");
    l.colours.push_back(ink);
    for (const std::string& s : wrap(lost, 44)) {
      l.lines.push_back(s);
      l.colours.push_back(ink);
    }
    for (const char* s : {"", "y quits and loses it; any other key keeps", "drawing, and F5 then saves the picture.", ""}) {
      l.lines.push_back(s);
      l.colours.push_back(hint);
    }
    l.lines.push_back(std::string(quitbutton) + "   " + keepbutton);
    l.colours.push_back(ink);
  }
  std::size_t widest = l.heading.size() + 4;
  for (const std::string& s : l.lines) widest = std::max(widest, s.size());
  l.w = static_cast<int>(widest) + 4;
  l.h = static_cast<int>(l.lines.size()) + 2;  // the frame right above and below the lines: 25 rows hold 23
  l.left = (pc::TEXTCOLS - l.w) / 2;
  l.top = (pc::TEXTROWS - l.h) / 2;
  return l;
}

void cell(screen& s, int col, int row, std::uint8_t ch, std::uint8_t fg) {
  if (col < 0 || col >= pc::TEXTCOLS || row < 0 || row >= pc::TEXTROWS) return;
  for (int y = 0; y < 14; y++) {
    const std::uint8_t bits = pc::glyphs[ch][static_cast<std::size_t>(y)];
    std::uint8_t* p = &s[static_cast<std::size_t>(row * 14 + y) * pc::SCREENW + static_cast<std::size_t>(col * 8)];
    for (int x = 0; x < 8; x++) p[x] = (bits & (0x80 >> x)) ? fg : paper;
  }
}

void text(screen& s, int col, int row, const std::string& t, std::uint8_t fg) {
  for (std::size_t i = 0; i < t.size(); i++) cell(s, col + static_cast<int>(i), row, static_cast<std::uint8_t>(t[i]), fg);
}

// A double frame of w x h cells (CP437) with blue paper inside.
void box(screen& s, int left, int top, int w, int h) {
  const int right = left + w - 1, bottom = top + h - 1;
  for (int row = top; row <= bottom; row++)
    for (int col = left; col <= right; col++) {
      std::uint8_t ch = ' ';
      if (row == top || row == bottom) ch = 205;
      if (col == left || col == right) ch = 186;
      if (row == top && col == left) ch = 201;
      if (row == top && col == right) ch = 187;
      if (row == bottom && col == left) ch = 200;
      if (row == bottom && col == right) ch = 188;
      cell(s, col, row, ch, frame);
    }
}

}  // namespace

std::string keyshelp() {
  std::string out = "\nThe window's own keys, never seen by the program:\n";
  for (const std::string& s : split(windowkeys)) out += "  " + s + "\n";
  return out;
}

void drawcard(card c, const std::string& lost, screen& s) {
  if (c == card::none) return;
  const layout l = arrange(c, lost);
  box(s, l.left, l.top, l.w, l.h);
  text(s, l.left + (l.w - static_cast<int>(l.heading.size())) / 2, l.top, l.heading, hint);
  for (std::size_t i = 0; i < l.lines.size(); i++)
    text(s, l.left + 2, l.top + 1 + static_cast<int>(i), l.lines[i], l.colours[i]);
}

void drawnote(const std::string& note, screen& s) {
  if (note.empty()) return;
  // One line in a frame at the foot of the picture, on the right, where the least is drawn over;
  // a note too long for the screen loses its start, which is the least telling part of a path.
  constexpr std::size_t widest = pc::TEXTCOLS - 6;
  const std::string t = note.size() > widest ? "..." + note.substr(note.size() - (widest - 3)) : note;
  const int w = static_cast<int>(t.size()) + 4, left = pc::TEXTCOLS - 1 - w, top = pc::TEXTROWS - 4;
  box(s, left, top, w, 3);
  text(s, left + 2, top + 1, t, ink);
}

int cardbutton(card c, const std::string& lost, int x, int y) {
  if (c != card::question) return -1;
  const layout l = arrange(c, lost);
  const int row = l.top + static_cast<int>(l.lines.size()), col = x / 8 - (l.left + 2);
  if (y / 14 != row) return -1;
  const int quit = static_cast<int>(std::string(quitbutton).size());
  if (col >= 0 && col < quit) return 1;
  if (col >= quit + 3 && col < quit + 3 + static_cast<int>(std::string(keepbutton).size())) return 0;
  return -1;
}

}  // namespace window
