// A printed page on its sheet of paper, for the PNG and PDF files and for the browser's printouts.
#include "preview/sheets.h"

namespace sheets {

std::vector<std::uint8_t> lay(const escp::page& p, const escp::paper& sheet) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(sheet.w) * sheet.h, 0);
  for (int y = 0; y < p.h && y < sheet.h; y++)
    for (int x = 0; x < escp::PAGEW && sheet.left + x < sheet.w; x++)
      if (p.at(x, y)) out[static_cast<std::size_t>(y) * sheet.w + sheet.left + x] = 1;
  return out;
}

}  // namespace sheets
