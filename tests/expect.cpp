// Expected screens drawn with the BIOS glyphs the program itself uses, and the checks of the emulated
// screen for the routines the unit tests call.
#include "tests/expect.h"
#include "pc/bios.h"
#include "pc/ega.h"
#include "pc/machine.h"
#include "screen/screen.h"

namespace harness {

std::string msgline(const std::string& msg, char letter) {
  std::string s = msg;
  // Pads a short message and cuts a long one, so the letter lands in column 79 either way.
  s.resize(79, ' ');
  return s + letter;
}

// The text must not be longer than the width, because the difference is unsigned and would wrap to
// a huge count.
std::string padded(const std::string& text, std::size_t width) { return text + std::string(width - text.size(), ' '); }

screen blank() { return screen(640 * 350, 0); }

void put(screen& s, int px, int py, int colour) {
  if (onscreen(px, py)) s[static_cast<std::size_t>(py) * 640 + px] = static_cast<std::uint8_t>(colour);
}

// Unlike put, this does no clipping, so the point must lie on the screen.
int at(const screen& s, int px, int py) { return s[static_cast<std::size_t>(py) * 640 + px]; }

void plot(screen& s, int x, int y, int colour) { put(s, sx(x), sy(y), colour); }

void cross(screen& s, int x, int y, int colour) {
  for (auto [px, py] : crosshair(x, y)) put(s, px, py, colour);
}

int overlaycolour(int under) { return under == 2 || under == 3 || under == 10 || under == 11 ? 4 : 2; }

// The colour is read from the centre pixel before drawing, so the picture underneath has to be
// finished first.
void crosshair(screen& s, int x, int y) { cross(s, x, y, overlaycolour(at(s, sx(x), sy(y)))); }

void frame(screen& s, int colour) {
  // Screen rows grow downwards while plane y grows upwards, hence the loop from 218 to -213.
  for (int py = sy(218); py <= sy(-213); py++)
    for (int px = sx(-313); px <= sx(313); px++) put(s, px, py, colour);
}

screen busy(std::uint32_t seed, bool nonblack) {
  screen pic = blank();
  std::uint32_t r = seed;
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++) {
      // Unsigned arithmetic wraps at 32 bits, so a seed gives the same picture on every run.
      r = r * 1103515245u + 12345u;
      pic[y * 640 + x] = static_cast<std::uint8_t>(nonblack ? 1 + (r >> 16) % 15 : (r >> 16) & 15);
    }
  return pic;
}

void cell(screen& s, int column, int row, unsigned char ch, int colour) {
  // Unlit pixels are written as 0 too, which is what makes the cell opaque; colour 0 blanks it.
  for (int r = 0; r < 14; r++)
    for (int b = 0; b < 8; b++) put(s, 8 * column + b, 14 * row + r, (pc::glyphs[ch][r] & (0x80 >> b)) ? colour : 0);
}

void write(screen& s, int column, int row, const std::string& text, int colour) {
  for (std::size_t i = 0; i < text.size(); i++) cell(s, column + static_cast<int>(i), row, static_cast<unsigned char>(text[i]), colour);
}

std::vector<int> legendcolours(const std::string& text) {
  const struct {
    const char* key;
    int colour;
  } keys[] = {{"F1-", 3}, {"F2-", 4}, {"F3-", 5}, {"F4-", 6}, {"F5-", 9},
              {"F6-", 10}, {"F7-", 11}, {"F8-", 12}, {"F9-", 13}, {"F10-", 14}};
  std::vector<int> colours(text.size(), 7);
  for (auto k : keys) {
    // The dash in the key keeps "F1-" from matching inside "F10-". The text must contain all ten
    // keys, since a failed search is not handled.
    const std::size_t at = text.find(k.key);
    for (std::size_t i = at; i < at + std::string(k.key).size() - 1; i++) colours[i] = k.colour;
  }
  return colours;
}

void legend(screen& s, bool circle) {
  const std::string text = circle ? circlelegend : linelegend;
  const std::vector<int> colours = legendcolours(text);
  for (int i = 0; i < 80; i++) cell(s, i, 24, static_cast<unsigned char>(text[i]), colours[i]);
}

screen drawingscreen(const std::string& message, bool circle) {
  screen s = blank();
  write(s, 0, 0, message, 7);
  write(s, 79, 0, circle ? "C" : "L", 7);
  legend(s, circle);
  return s;
}

screen startscreen() {
  screen s = drawingscreen("Welcome to Tintora", false);
  cross(s, 1, 1, 2);
  return s;
}

void graphics() {
  pc::reset();
  tintora::setmode(16);
}

void fillx() {
  // Each character is written at the cursor, so the cursor has to move along and its old place be
  // saved.
  const int col = pc::curcol, row = pc::currow;
  for (int c = 0; c < 79; c++) {
    pc::setcursor(0, static_cast<std::uint8_t>(c), 0);
    pc::writecharattr(0, 'X', 7, 1);
  }
  pc::setcursor(0, static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(row));
}

// Scans row by row and returns an empty string when the whole cell matches.
std::string celldiff(int column, int row, int ch, int fg, int bg) {
  for (int y = 0; y < 14; y++)
    for (int x = 0; x < 8; x++) {
      const int want = (pc::glyphs[static_cast<std::uint8_t>(ch)][y] & (0x80 >> x)) ? fg : bg;
      const int got = pc::pixel(8 * column + x, 14 * row + y);
      if (got != want)
        return "cell (" + std::to_string(column) + ", " + std::to_string(row) + ") pixel (" + std::to_string(x) +
               ", " + std::to_string(y) + "): " + std::to_string(got) + ", expected " + std::to_string(want);
    }
  return "";
}

namespace {

// Filled by the write callback, which gets only offset and value; plotsof empties it before each
// run.
std::vector<plotted> recorded;

void recordwrite(std::uint16_t offset, std::uint8_t value) {
  // Other values are skipped, so a pixel that takes several writes is recorded once, at its last.
  if (value != 0xFF) return;
  int bit = 0;
  while (bit < 8 && !(pc::gcreg[pc::GC_BITMASK] & (0x80 >> bit))) bit++;
  // A row is 80 bytes of eight pixels: offset 965 with bit mask 0x20 gives bit 2, so x = 5 * 8 + 2
  // = 42 and y = 12.
  recorded.push_back({offset % 80 * 8 + bit, offset / 80, pc::seqreg[pc::SC_MAPMASK]});
}

}  // namespace

std::vector<plotted> plotsof(const std::function<void()>& draw) {
  recorded.clear();
  pc::watchmemory(recordwrite);
  draw();
  // Ends the watch so that later drawing adds nothing to the list.
  pc::watchmemory(nullptr);
  return recorded;
}

}  // namespace harness
