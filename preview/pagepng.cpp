// The screen's PNG writer keeps the EGA palette and its 48:35 pixel shape; a page wants square
// pixels at a known size and only two colours, hence this writer of its own.
#include "preview/pagepng.h"
#include <png.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pagepng {

namespace {

constexpr png_uint_32 PERMETRE = 9449;  // 240 per inch: 240 / 0.0254 = 9448.8

void onerror(png_structp p, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(p));
  if (error) *error = message;
  png_longjmp(p, 1);
}

void onwarning(png_structp, png_const_charp) {}

// The libpng calls alone, so that nothing of the caller's lives across its longjmp.
bool encode(std::FILE* f, const std::vector<png_byte>& packed, std::string& error) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onerror, onwarning);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, info ? &info : nullptr);
    return false;
  }
  png_init_io(p, f);
  png_set_IHDR(p, info, escp::PAGEW, escp::PAGEH, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(p, info, PERMETRE, PERMETRE, PNG_RESOLUTION_METER);
  png_write_info(p, info);
  const std::size_t stride = escp::PAGEW / 8;
  for (int y = 0; y < escp::PAGEH; y++) png_write_row(p, packed.data() + static_cast<std::size_t>(y) * stride);
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return true;
}

}  // namespace

bool write(const std::string& path, const escp::page& page, std::string& error) {
  // Grey at one bit: 0 is black, 1 white, the leftmost pixel in the high bit.
  const std::size_t stride = escp::PAGEW / 8;
  std::vector<png_byte> packed(stride * escp::PAGEH, 0xFF);
  for (int y = 0; y < escp::PAGEH; y++)
    for (int x = 0; x < escp::PAGEW; x++)
      if (page.at(x, y)) packed[static_cast<std::size_t>(y) * stride + x / 8] &= static_cast<png_byte>(~(0x80 >> (x % 8)));
  const std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = encode(f, packed, error);
  if (!ok && error.empty()) error = "cannot write PNG";
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = "cannot write " + temporary + ": " + std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot create " + path + ": " + std::strerror(errno);
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace pagepng
