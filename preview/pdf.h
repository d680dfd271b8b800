// PDF files of printed sheets without cairo, for the browser, which has none: each sheet at its true
// size, its dots one image mask at 240 dpi drawn sharp, as sheets::writepdf draws them through cairo.
#pragma once
#include <functional>
#include <string>
#include "preview/escp.h"

namespace pdf {

// The PDF of the pages that print hands to its callback, each on the sheet, as bytes.
std::string sheets(const escp::paper& sheet, const std::function<void(const std::function<void(const escp::page&)>&)>& print);

}  // namespace pdf
