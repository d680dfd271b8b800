// Child processes through the shell, as the session tests run tintora-replay; PNG files through
// libpng's own calls, so that the tests do not read their inputs with the code under test.
#include "tests/companions/companions.h"
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include "convert/colours.h"
#include "host/png.h"
#include "tests/harness.h"

namespace companions {

// The shell does the work: it enters dir, runs the program there and sends its two streams to
// .stdout and .stderr, which are read back into the result and deleted. convert and preview go
// through here with their program's path filled in.
result run(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  // The && keeps the program from running in the wrong directory when cd fails. Single quotes pass
  // blanks and $ through unchanged.
  std::string cmd = "cd '" + dir + "' && '" + program + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " >.stdout 2>.stderr";
  const int rc = std::system(cmd.c_str());
  result r;
  // system returns a wait status, not an exit code, so it must be unpacked. A shell that did not
  // exit normally, or could not be started, gives -1, which no exit code equals.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = harness::readfile(dir + "/.stdout");
  r.err = harness::readfile(dir + "/.stderr");
  // Removed so that a later listing of dir shows no files of the capture itself.
  std::remove((dir + "/.stdout").c_str());
  std::remove((dir + "/.stderr").c_str());
  return r;
}

result convert(const std::vector<std::string>& args, const std::string& dir) { return run(CONVERT, args, dir); }
result preview(const std::vector<std::string>& args, const std::string& dir) { return run(PREVIEW, args, dir); }

// The program is passed as a function, so convert and preview share these checks. rfind with
// position 0 can match only at the very start, so a result of 0 means "starts with".
void expecthelpandversion(result (*program)(const std::vector<std::string>&, const std::string&),
                          const std::string& name, const std::string& usage, const std::string& dir) {
  const result help = program({"--help"}, dir);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
  const result version = program({"--version"}, dir);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind(name + " ", 0), 0u) << version.out;
}

void writepng(const std::string& path, int w, int h, int colortype, int depth, const std::vector<std::uint8_t>& samples,
              const std::vector<std::uint32_t>& palette, const std::vector<std::uint8_t>& trns) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path);
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // libpng reports an error by jumping back here, where setjmp then returns non-zero. The structs
  // and the file are released before the throw; what was already written stays at path.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(p, f);
  png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colortype, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> colours;
  // Entries are 0xRRGGBB, and each cast keeps the low byte: 0x55FFFF gives 55, FF, FF.
  for (std::uint32_t c : palette)
    colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  // PLTE and tRNS must be set before png_write_info, which writes them ahead of the pixels.
  if (!colours.empty()) png_set_PLTE(p, info, colours.data(), static_cast<int>(colours.size()));
  if (!trns.empty()) png_set_tRNS(p, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  png_write_info(p, info);
  // Lets libpng pack one sample per byte into the file's depth: at depth 2, samples 0 1 2 3 become
  // the byte 1B.
  if (depth < 8) png_set_packing(p);
  const int channels = colortype == PNG_COLOR_TYPE_RGB ? 3 : colortype == PNG_COLOR_TYPE_RGBA ? 4
                       : colortype == PNG_COLOR_TYPE_GRAY_ALPHA                            ? 2
                                                                                            : 1;
  // Bytes per row as held in samples, before packing: 4 pixels of 16-bit RGB take 4 * 3 * 2 = 24.
  // samples must hold h such rows, as the copy below does not check.
  const std::size_t stride = static_cast<std::size_t>(w) * channels * (depth == 16 ? 2 : 1);
  std::vector<png_byte> row(stride);
  for (int y = 0; y < h; y++) {
    std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(y * stride), stride, row.begin());
    png_write_row(p, row.data());
  }
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

void writeindexes(const std::string& path, const convert::image& i) {
  std::string error;
  if (!png::writeindexed(path, i.index.data(), i.w, i.h, error)) throw std::runtime_error(error);
}

convert::image readindexes(const std::string& path) {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  if (!png::readrgba(path, rgba, w, h, error)) throw std::runtime_error(path + ": " + error);
  convert::image out = convert::blank(w, h);
  // Pixel i has its four bytes from 4 * i on.
  for (std::size_t i = 0; i < out.index.size(); i++)
    out.index[i] = static_cast<std::uint8_t>(
        convert::nearest(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]));
  return out;
}

std::string diff(const convert::image& a, const convert::image& b) {
  // Sizes come first, because the loop below uses a's bounds to index both images.
  if (a.w != b.w || a.h != b.h)
    return "sizes differ: " + std::to_string(a.w) + " x " + std::to_string(a.h) + " and " + std::to_string(b.w) +
           " x " + std::to_string(b.h);
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++)
      if (a.at(x, y) != b.at(x, y))
        return "first difference at (" + std::to_string(x) + ", " + std::to_string(y) + "): colour " +
               std::to_string(a.at(x, y)) + " and " + std::to_string(b.at(x, y));
  return "";
}

// One-sided: an expected name that is absent from dir is not reported.
std::vector<std::string> others(const std::string& dir, const std::vector<std::string>& expected) {
  std::vector<std::string> found;
  for (const std::string& name : harness::names(dir))
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) found.push_back(name);
  return found;
}

// Each arrow key moves 10. After the circle the crosshair is on its rim at (151, 41), so Left*12
// reaches (31, 41). The pieces join into one string, hence the blank ending each but the last.
const char* const drawing =
    "Enter Right*9 Up*4 Enter 4 Enter "      // a red line from (1, 1) up to the right, to (91, 41)
    "F2 Enter Right*6 Enter 1 4 Enter Esc "  // a yellow circle of radius 60 round its end
    "Left*12 Enter Down*6 Enter 9 Enter "    // a light blue line from (31, 41) down to (31, -19)
    "Right*8 Up*6 F3 2 Enter";               // the circle filled green from (111, 41)

}  // namespace companions
