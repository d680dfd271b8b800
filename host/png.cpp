// libpng behind a few calls: writing palette images (the EGA screen and printed pages), reading any PNG as RGBA.
#include "host/png.h"
#include "host/outfile.h"
#include <png.h>
#include <cstdio>
#include <cstring>
#include "pc/machine.h"

namespace png {

namespace {

// Leaves the message in the string that encode gave png_create_write_struct, then jumps to
// encode's setjmp, since libpng does not let an error handler return.
void onerror(png_structp p, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(p));
  if (error) *error = message;
  png_longjmp(p, 1);
}

// An empty handler keeps warnings quiet; with a null one libpng would print them to stderr.
void onwarning(png_structp, png_const_charp) {}

// The libpng calls alone, so that nothing of the caller's lives across its longjmp. One byte a pixel
// comes in, which libpng packs to the fewest bits the palette needs; or, with no palette (count 0),
// three bytes a pixel of r, g, b.
bool encode(std::FILE* f, const std::uint8_t* pixels, int w, int h, const std::uint32_t* colours, int count,
            resolution r, bool fast, std::string& error) {
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onerror, onwarning);
  if (!p) return false;
  png_infop info = png_create_info_struct(p);
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  // setjmp gives 0 on the way in; an error in a later libpng call comes back here with 1 and the
  // message already in error.
  if (!info || setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, info ? &info : nullptr);
    return false;
  }
  png_init_io(p, f);
  // The smallest depth whose indexes reach the whole palette: 2 colours take 1 bit, 3 take 2, 16
  // take 4 and 17 take 8. RGB has 8 bits a component.
  const int depth = count == 0 || count > 16 ? 8 : count <= 2 ? 1 : count <= 4 ? 2 : 4;
  png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth,
               count ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte(static_cast<std::size_t>(count));
  for (int i = 0; i < count; i++) {
    // The casts keep the low byte: 0xAA5500 gives AA, then 55 out of AA55, then 00.
    plte[static_cast<std::size_t>(i)].red = static_cast<png_byte>(colours[i] >> 16);
    plte[static_cast<std::size_t>(i)].green = static_cast<png_byte>(colours[i] >> 8);
    plte[static_cast<std::size_t>(i)].blue = static_cast<png_byte>(colours[i]);
  }
  // With count 0 the resolution r goes unused.
  if (count) {
    png_set_PLTE(p, info, plte.data(), count);
    png_set_pHYs(p, info, r.x, r.y, r.metre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
  }
  // Bytes a row with no padding: 640 pixels take 640 with a palette, 1920 as RGB.
  const std::size_t stride = static_cast<std::size_t>(w) * (count ? 1 : 3);
  for (int y = 0; y < h; y++)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * stride);
  if (fast) png_set_compression_level(p, 1);
  png_set_rows(p, info, rows.data());
  // Packing squeezes the one-byte indexes together: at depth 4, 640 pixels become 320 bytes.
  png_write_png(p, info, depth < 8 ? PNG_TRANSFORM_PACKING : PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&p, &info);
  return true;
}

}  // namespace

namespace {

bool writeany(const std::string& path, const std::uint8_t* pixels, int w, int h, const std::uint32_t* colours,
              int count, resolution r, bool fast, std::string& error) {
  // The result of the lambda decides whether outfile renames its temporary into place or removes
  // it.
  return outfile::write(
      path,
      [&](std::FILE* f, std::string& why) {
        if (encode(f, pixels, w, h, colours, count, r, fast, why)) return true;
        // A failure to create the libpng structures can leave no message; outfile would then fill
        // in errno's text, which may have nothing to do with it.
        if (why.empty()) why = "cannot write PNG";
        return false;
      },
      error);
}

}  // namespace

bool writepalette(const std::string& path, const std::uint8_t* pixels, int w, int h, const std::uint32_t* colours,
                  int count, resolution r, std::string& error) {
  return writeany(path, pixels, w, h, colours, count, r, false, error);
}

bool writergb(const std::string& path, const std::uint8_t* rgb, int w, int h, std::string& error, bool fast) {
  return writeany(path, rgb, w, h, nullptr, 0, {}, fast, error);
}

bool writeindexed(const std::string& path, const std::uint8_t* pixels, int w, int h, std::string& error) {
  return writepalette(path, pixels, w, h, pc::palette.data(), 16, ega, error);
}

// Uses libpng's simplified API, which reports errors by return value, so no longjmp crosses the
// vector. w and h are set only on success.
bool readrgba(const std::string& path, std::vector<std::uint8_t>& rgba, int& w, int& h, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = image.message[0] ? image.message : "not a PNG file";
    return false;
  }
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;  // 16-bit samples without gAMA are sRGB, as viewers show them
  // Checked before the pixels are allocated: at the limit, 16384 x 16384 x 4 bytes is 1 GiB.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    error = "image size out of range";
    return false;
  }
  // Must come before PNG_IMAGE_SIZE, which counts the bytes from the format: 640 x 350 gives
  // 896000.
  image.format = PNG_FORMAT_RGBA;
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = image.message[0] ? image.message : "damaged PNG file";
    png_image_free(&image);
    return false;
  }
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return true;
}

}  // namespace png
