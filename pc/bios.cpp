// BIOS video services and console output: mode set, cursor, character cells drawn from the
// code page 437 glyphs into the planes, and the text-cell record kept for the front ends.
#include "pc/bios.h"
#include <cstdarg>
#include "pc/ega.h"
#include "pc/format.h"
#include "pc/machine.h"

namespace pc {

std::uint8_t videomode = 3;
std::array<std::array<std::uint8_t, TEXTCOLS>, TEXTROWS> textcell{};
std::uint8_t curcol = 0, currow = 0;

namespace {

constexpr std::uint8_t consolecolour = 7;

void defaultregisters() {
  seqreg.fill(0);
  gcreg.fill(0);
  seqreg[SC_MAPMASK] = 0x0F;
  gcreg[GC_BITMASK] = 0xFF;
  seqindex = 0;
  gcindex = 0;
  latch.fill(0);
  decoderegisters();
}

// One 8 x 14 cell straight into the planes, as the BIOS does with its own register setup.
void drawcell(int column, int row, std::uint8_t ch, std::uint8_t attr) {
  textcell[row][column] = ch;
  if (videomode != 16) return;
  const bool xorwrite = attr & 0x80;
  for (int r = 0; r < 14; r++) {
    const int offset = (row * 14 + r) * 80 + column;
    const std::uint8_t bits = glyphs[ch][r];
    for (int i = 0; i < 4; i++) {
      const std::uint8_t on = (attr & (1 << i)) ? bits : 0;
      if (xorwrite)
        vram[offset][i] ^= on;
      else
        vram[offset][i] = on;
    }
  }
}

void consolechar(std::uint8_t ch) {
  switch (ch) {
    case '\t':
      do {
        drawcell(curcol, currow, ' ', consolecolour);
        curcol++;
      } while (curcol % 8 != 0 && curcol < TEXTCOLS);
      break;
    case '\r': curcol = 0; break;
    case '\n': currow++; break;
    case '\b':
      if (curcol > 0) curcol--;
      break;
    case '\a': break;
    default:
      drawcell(curcol, currow, ch, consolecolour);
      curcol++;
      break;
  }
  if (curcol >= TEXTCOLS) {
    curcol = 0;
    currow++;
  }
  // The program never writes below the legend line; a console that would scroll stays on the last row.
  if (currow >= TEXTROWS) currow = TEXTROWS - 1;
}

}  // namespace

void setvideomode(std::uint8_t mode) {
  videomode = (mode == 16) ? 16 : 3;
  vram.fill({});
  defaultregisters();
  for (auto& r : textcell) r.fill(' ');
  curcol = 0;
  currow = 0;
}

void setcursor(std::uint8_t page, std::uint8_t column, std::uint8_t row) {
  if (page != 0) return;
  curcol = column < TEXTCOLS ? column : TEXTCOLS - 1;
  currow = row < TEXTROWS ? row : TEXTROWS - 1;
}

void writecharattr(std::uint8_t page, std::uint8_t ch, std::uint8_t attr, std::uint16_t count) {
  if (page != 0) return;
  int column = curcol, row = currow;
  for (int k = 0; k < count && row < TEXTROWS; k++) {
    drawcell(column, row, ch, attr);
    if (++column >= TEXTCOLS) {
      column = 0;
      row++;
    }
  }
}

void cprintf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsformat(text, sizeof text, format, args);
  va_end(args);
  for (const char* c = text; *c; c++) consolechar(static_cast<std::uint8_t>(*c));
}

}  // namespace pc
