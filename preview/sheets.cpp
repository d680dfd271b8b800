// The PDF draws each sheet as one image of black dots on white at 72/240 of a point a pixel, left
// sharp (no smoothing between pixels), so that a viewer or printer shows every dot where it fell.
#include "preview/sheets.h"
#include <cairo-pdf.h>
#include <cairo.h>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>
#include <cstdint>
#include <vector>
#include "host/outfile.h"
#include "host/png.h"

namespace sheets {

bool writepng(const std::string& path, const escp::page& p, const escp::paper& sheet, std::string& error) {
  const std::vector<std::uint8_t> pixels = lay(p, sheet);
  return png::writepalette(path, pixels.data(), sheet.w, sheet.h, colours.data(), static_cast<int>(colours.size()),
                           dpi, error);
}

namespace {

constexpr double POINTS = 72.0 / escp::DPI;  // PDF points a device pixel

cairo_status_t tomemory(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// cairo gives every page a transparency group, though nothing on it is transparent; a printer's
// converter (CUPS's, for one) then draws such a page as one picture at the printer's resolution,
// blurring the dots. Blanked out, with the length kept so that the file's offsets still hold.
void ungroup(std::string& pdf) {
  static const std::string group = "/Group <<\n      /Type /Group\n      /S /Transparency\n      /I true\n      /CS /DeviceRGB\n   >>";
  for (std::size_t at = 0; (at = pdf.find(group, at)) != std::string::npos; at += group.size())
    pdf.replace(at, group.size(), group.size(), ' ');
}

// One sheet as a one-bit image, set bits black: cairo's A1 format is a mask, painted in black.
void drawsheet(cairo_t* cr, const escp::page& p, const escp::paper& sheet) {
  if (std::find(p.dots.begin(), p.dots.end(), 1) == p.dots.end()) {  // a blank sheet, as fast as it feeds
    cairo_show_page(cr);
    return;
  }
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A1, sheet.w, sheet.h);
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int stride = cairo_image_surface_get_stride(mask);
  const std::vector<std::uint8_t> pixels = lay(p, sheet);
  for (int y = 0; y < sheet.h; y++)
    for (int x = 0; x < sheet.w; x++)
      if (pixels[static_cast<std::size_t>(y) * sheet.w + x]) {
        // A1 keeps pixels in 32-bit words in the machine's byte order: the first pixel is the lowest
        // bit where the lowest byte comes first, the highest bit elsewhere.
        auto* word = reinterpret_cast<std::uint32_t*>(data + y * stride) + x / 32;
        *word |= std::endian::native == std::endian::little ? 1u << (x % 32) : 0x80000000u >> (x % 32);
      }
  cairo_surface_mark_dirty(mask);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, POINTS, POINTS);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(mask);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_mask(cr, pattern);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
  cairo_show_page(cr);
  cairo_surface_destroy(mask);
}

}  // namespace

bool writepdf(const std::string& path, const escp::paper& sheet,
              const std::function<void(const std::function<void(const escp::page&)>&)>& print, std::string& error) {
  return outfile::write(
      path,
      [&](std::FILE* f, std::string& why) {
        std::string pdf;
        cairo_surface_t* s = cairo_pdf_surface_create_for_stream(tomemory, &pdf, sheet.w * POINTS, sheet.h * POINTS);
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "tintora-preview");
        cairo_t* cr = cairo_create(s);
        print([&](const escp::page& p) { drawsheet(cr, p, sheet); });
        cairo_destroy(cr);
        cairo_surface_finish(s);
        const cairo_status_t status = cairo_surface_status(s);
        cairo_surface_destroy(s);
        if (status != CAIRO_STATUS_SUCCESS) {
          why = cairo_status_to_string(status);
          return false;
        }
        ungroup(pdf);
        if (std::fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size()) return true;
        why = "cannot write it";
        return false;
      },
      error);
}

bool printpdf(const std::string& path, const std::string& bytes, const escp::paper& sheet, escp::report& r,
              std::string& error) {
  return writepdf(path, sheet, [&](const std::function<void(const escp::page&)>& page) { escp::print(bytes, page, r, sheet); },
                  error);
}

}  // namespace sheets
