// A dot-matrix printer that prints into memory: the ESC/P byte stream of Tintora's dumps put onto
// pages at 240 dots per inch, so that a printout can be looked at without a printer. A page is the
// printer's 8-inch print line by the form length; the sheet of paper around it is in paper.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace escp {

constexpr int DPI = 240;          // device pixels per inch of the rendered page
constexpr int PAGEW = 8 * DPI;    // 1920, the print line
constexpr int PAGEH = 11 * DPI;   // 2640, the form length of US Letter
constexpr int MAXPAGES = 999;     // a longer printout is cut here, so a garbage file cannot fill the disc

// Positions are kept in 1/2160 inch, the least unit in which every pitch of the printer is whole:
// 1/216 and 1/72 inch of the line spacings, 1/60 to 1/360 of the dot columns, 1/72 and 1/180 of the
// needles, 1/240 of the page. A device pixel is 9 units; a dot covers the device pixels whose left
// (top) edges lie from its own left (top) edge, rounded down to a pixel, up to where the next dot
// begins, rounded down the same way. So neighbouring dots tile with no gap and no overlap: a 60 dpi
// column is 4 pixels wide, a 9-pin needle 3 or 4 pixels high (3, 3, 4, 3, 3, 4, 3, 3 over a band
// that starts on a whole pixel), and a band of 8 needles meets the next one after a 24/216 inch feed.
constexpr int UNIT = 2160;
constexpr int PIXEL = UNIT / DPI;

// The sheets the pages are printed on, in device pixels: the sheet's size, where the print line
// starts on it, and the form length from one top of form to the next. The printer centres its 8-inch
// line on the paper; on A4 its form length is 70 lines of 1/6 inch, the sheet's 297 mm rounded down.
struct paper {
  const char* name;
  int w, h;     // the sheet
  int left;     // pixels left of the print line
  int rows;     // the form length
};
constexpr paper letter = {"letter", 2040, 2640, 60, PAGEH};   // 8.5 x 11 inches
constexpr paper a4 = {"a4", 1984, 2806, 32, 70 * DPI / 6};     // 210 x 297 mm, form length 2800

// One page, PAGEW x the form length, row by row from the top left: 1 where a dot was printed.
struct page {
  int h = PAGEH;
  std::vector<std::uint8_t> dots;
  explicit page(int rows = PAGEH) : h(rows), dots(static_cast<std::size_t>(PAGEW) * rows, 0) {}
  bool at(int x, int y) const { return dots[static_cast<std::size_t>(y) * PAGEW + x] != 0; }
};

// What was not drawn: bytes outside any command the printer knows (text included: its characters
// move the head but are not drawn), and commands cut off by the end of the stream.
struct report {
  long skipped = 0;        // bytes not understood
  long first = -1;         // offset of the first of them
  int firstbyte = 0;
  bool truncated = false;  // the stream ends inside a command
  bool cut = false;        // more than MAXPAGES pages
};

// Prints the stream, handing each page to done as it leaves the printer (blank pages between
// printed ones too); a stream that prints nothing still gives one blank page.
//
// In the modes that move the head fast for their density (ESC Y and ESC Z, ESC * 2, 3 and 72) a
// needle cannot fire in two neighbouring columns: the printer leaves out a dot whose needle printed
// in the column before, as the printers do.
void print(const std::string& bytes, const std::function<void(const page&)>& done, report& r,
           const paper& sheet = letter);

}  // namespace escp
