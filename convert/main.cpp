// tintora-convert: picture and block files to PNG and back, so that Tintora's drawings can be shown,
// printed or edited elsewhere and drawings made elsewhere can be loaded into Tintora.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include "convert/pictures.h"
#include "host/infile.h"
#include "host/options.h"
#include "host/outfile.h"
#include "host/png.h"
#include "pc/machine.h"

namespace {

const char* const program = "tintora-convert";

enum kind { unknown, picture, block, pngfile };

std::string extension(const std::string& path) {
  const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

kind kindof(const std::string& path) {
  const std::string e = extension(path);
  if (e == "pcs") return picture;
  if (e == "cat") return block;
  if (e == "png") return pngfile;
  return unknown;
}

int fail(const std::string& path, const std::string& what) {
  std::cerr << program << ": " << path << ": " << what << "\n";
  return 1;
}

void warn(const std::string& path, const std::string& what) {
  std::cerr << program << ": warning: " << path << ": " << what << "\n";
}

// Far more than any picture (about 1 MB at most) or image Tintora can take.
constexpr std::size_t INPUTLIMIT = 256u << 20;

bool readbytes(const std::string& path, std::string& bytes, std::string& error) {
  return infile::read(path, INPUTLIMIT, bytes, error);
}

// Tintora opens a file by a typed name of at most eight letters and digits (in any case) before
// the extension; other names convert all the same but cannot be loaded from within the program.
void checkname(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string stem = base.substr(0, base.rfind('.'));
  bool fits = !stem.empty() && stem.size() <= 8;
  for (char c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c))) fits = false;
  if (!fits)
    warn(path, "Tintora loads files only by a name of 1 to 8 letters and digits before ." + extension(path));
}

int topng(const std::string& in, kind k, const std::string& out) {
  std::string bytes, error;
  if (!readbytes(in, bytes, error)) return fail(in, error);
  convert::image i;
  if (k == picture ? !convert::readpicture(bytes, i, error) : !convert::readblock(bytes, i, error))
    return fail(in, std::string(k == picture ? "not a complete picture file: " : "not a complete block file: ") +
                        error);
  if (!png::writeindexed(out, i.index.data(), i.w, i.h, error)) return fail(out, error);
  return 0;
}

int frompng(const std::string& in, kind k, const std::string& out) {
  // The signature first, so that a file of some other kind is named as such and not as damaged.
  std::string head, error;
  if (!readbytes(in, head, error)) return fail(in, error);
  if (head.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return fail(in, "not a PNG file");
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!png::readrgba(in, rgba, w, h, error)) return fail(in, "damaged PNG file (" + error + ")");
  const convert::image source = convert::fromrgba(rgba, w, h);
  const std::string size = std::to_string(w) + " x " + std::to_string(h);
  std::string bytes;
  if (k == picture) {
    bool cropped = false;
    const convert::image screen = convert::toscreen(source, cropped);
    if (cropped) warn(in, size + " is cut to the 640 x 321 of a picture, from its top left");
    bytes = convert::writepicture(screen);
  } else {
    int a = 0;
    bool cropped = false, padded = false;
    const convert::image b = convert::toblock(source, a, cropped, padded);
    const std::string blocksize = std::to_string(b.w) + " x " + std::to_string(b.h);
    if (cropped) warn(in, size + " is cut to the " + blocksize + " of a block of half-size " + std::to_string(a));
    if (padded) warn(in, size + " is smaller than the smallest block, " + blocksize + "; the rest is black");
    bytes = convert::writeblock(b, a);
  }
  checkname(out);
  if (!outfile::write(out, bytes, error)) return fail(out, error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  options::parsed o;
  const options::command cmd = {
      program,
      "IN OUT",
      "Converts a Tintora picture (.pcs) or block (.cat) to PNG, or a PNG to a picture or block.",
      {},
      2};
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;
  const std::string& in = o.args[0];
  const std::string& out = o.args[1];
  const kind from = kindof(in), to = kindof(out);
  if (from == unknown) return fail(in, "unknown extension: expected .pcs, .cat or .png");
  if (to == unknown) return fail(out, "unknown extension: expected .pcs, .cat or .png");
  if ((from == pngfile) == (to == pngfile))
    return fail(out, "cannot make ." + extension(out) + " from ." + extension(in) + ": one of the two must be .png");
  return from == pngfile ? frompng(in, to, out) : topng(in, from, out);
}
