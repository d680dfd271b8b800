// Printed pages as PNG files: one bit a pixel, black dots on white, with a pHYs chunk of 240 dots
// per inch so that viewers and printers that honour it show the page at its size of 8 x 11 inches.
#pragma once
#include <string>
#include "preview/escp.h"

namespace pagepng {

// Writes the page through a temporary file renamed into place. Returns false with a reason.
bool write(const std::string& path, const escp::page& p, std::string& error);

}  // namespace pagepng
