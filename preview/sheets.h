// Printed pages on their sheets of paper: PNG files of one bit a pixel with a pHYs chunk of 240 dots
// per inch, and PDF files at true size, one page a sheet, through cairo, which any printer of today
// prints as the dot-matrix printer would have.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include "host/png.h"
#include "preview/escp.h"

namespace sheets {

constexpr std::array<std::uint32_t, 2> colours = {0xFFFFFF, 0x000000};  // paper, dot
constexpr png::resolution dpi = {9449, 9449, true};                      // 240 / 0.0254 = 9448.8 a metre

// The sheet w x h, one byte a pixel, 1 where a dot is: the page's print line placed on the paper.
// (In lay.cpp, which needs neither cairo nor libpng, so the browser build draws sheets the same way.)
std::vector<std::uint8_t> lay(const escp::page& p, const escp::paper& sheet);

// Writes one sheet as PNG through a temporary file renamed into place. Returns false with a reason.
bool writepng(const std::string& path, const escp::page& p, const escp::paper& sheet, std::string& error);

// Writes a PDF of the pages that print hands to its callback, each at the sheet's true size; the
// file is complete or not there. Returns false with a reason.
bool writepdf(const std::string& path, const escp::paper& sheet,
              const std::function<void(const std::function<void(const escp::page&)>&)>& print, std::string& error);

// The PDF of a printout, the printer's bytes, as writepdf writes it; r says what was not drawn.
bool printpdf(const std::string& path, const std::string& bytes, const escp::paper& sheet, escp::report& r,
              std::string& error);

}  // namespace sheets
