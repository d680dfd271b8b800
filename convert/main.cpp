// tintora-convert: picture and block files to PNG and back, and images in the formats people have
// (PNG, JPEG, GIF, BMP, WebP) to pictures and blocks, so that Tintora's drawings can be shown, printed
// or edited elsewhere and drawings and photos made elsewhere can be loaded into Tintora.
#include <iostream>
#include "convert/fit.h"
#include "convert/images.h"
#include "convert/pictures.h"
#include "host/display.h"
#include "host/infile.h"
#include "host/names.h"
#include "host/options.h"
#include "host/outfile.h"
#include "host/png.h"
#include "pc/casefold.h"

namespace {

const char* const program = "tintora-convert";

// The extension in lower case, for the messages.
std::string extension(const std::string& path) {
  const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return pc::lower(path.substr(dot + 1));
}

// Returns the exit status 1 as well as printing, so that callers can write "return fail(...)";
// usage does the same with 2 for a wrong command line, while warn leaves the status alone.
int fail(const std::string& path, const std::string& what) {
  std::cerr << program << ": " << path << ": " << what << "\n";
  return 1;
}

int usage(const std::string& what) {
  std::cerr << program << ": " << what << " (try '" << program << " --help')\n";
  return 2;
}

void warn(const std::string& path, const std::string& what) {
  std::cerr << program << ": warning: " << path << ": " << what << "\n";
}

bool readbytes(const std::string& path, std::string& bytes, std::string& error) {
  return infile::read(path, convert::INPUTLIMIT, bytes, error);
}

// Tintora opens a file only by a name typed at its prompt (names::typeable); other names convert all
// the same but cannot be loaded from within the program.
void checkname(const std::string& path) {
  if (!names::typeable(path))
    warn(path, "Tintora loads files only by a name of 1 to 8 letters and digits before ." + extension(path));
}

// Reads a picture or block file into i; a file of neither name (which a thumbnailer may be given,
// the file types knowing them by their first bytes too) is whichever of the two it reads as, a
// block first: a block's records never meet a picture's end record, nor a picture's a block's.
bool readfile(const std::string& bytes, names::kind k, convert::image& i, std::string& error) {
  if (k == names::picture || k == names::block) {
    const bool ok = k == names::picture ? convert::readpicture(bytes, i, error) : convert::readblock(bytes, i, error);
    if (!ok) error = std::string(k == names::picture ? "not a complete picture file: " : "not a complete block file: ") + error;
    return ok;
  }
  std::string asblock, aspicture;
  if (convert::readblock(bytes, i, asblock) || convert::readpicture(bytes, i, aspicture)) return true;
  error = "neither a complete block file (" + asblock + ") nor a complete picture file (" + aspicture + ")";
  return false;
}

// A picture or block to PNG: its colour indexes (how = 0), the picture as the monitor showed it
// (how = -1) or a thumbnail of the picture or block, as shown, within how x how pixels.
int topng(const std::string& in, names::kind k, const std::string& out, int how) {
  std::string bytes, error;
  if (!readbytes(in, bytes, error)) return fail(in, error);
  convert::image i;
  if (!readfile(bytes, k, i, error)) return fail(in, error);
  const bool ok = how < 0   ? display::write(out, i.index.data(), error)
                  : how > 0 ? display::thumbnail(out, i.index.data(), i.w, i.h, how, error)
                            : png::writeindexed(out, i.index.data(), i.w, i.h, error);
  return ok ? 0 : fail(out, error);
}

// Thumbnails as large as file managers ask for (1024 at most) and twice that.
constexpr int THUMBMAX = 2048;

int fromimage(const std::string& in, names::kind k, const std::string& out, const convert::choices& c) {
  std::string bytes, error;
  if (!readbytes(in, bytes, error)) return fail(in, error);
  convert::rgba source;
  if (!convert::readimage(bytes, source, error)) return fail(in, error);
  bytes.clear();
  std::string note;
  const std::string file = convert::fileof(source, k == names::block, c, note);
  if (!note.empty()) warn(in, note);
  checkname(out);
  if (!outfile::write(out, file, error)) return fail(out, error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  options::parsed o;
  const options::command cmd = {
      program,
      "[OPTION]... IN OUT",
      "Converts a Tintora picture (.pcs) or block (.cat) to PNG, or an image to a picture or block.\n"
      "Images are read in the formats " + std::string(convert::KNOWNFORMATS) + ".",
      {{"fit", "", "fit the image into the picture or block, keeping its shape at 4:3"},
       {"crop", "", "map the image pixel for pixel (top left of a picture, centre of a block)"},
       {"dither", "METHOD", "none (the default), ordered or diffuse"},
       {"half", "N", "make a block of half-size N (default 98, which pastes all round the centre)"},
       {"display", "", "write a picture as the 4:3 monitor showed it, 1280 x 960"},
       {"thumbnail", "SIZE", "write a picture or block as shown, SIZE pixels on its longer side, as PNG"}},
      2};
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;
  const std::string& in = o.args[0];
  const std::string& out = o.args[1];
  const names::kind from = names::kindof(in);
  const names::kind into = names::kindof(out);
  const std::string to = extension(out);
  // A thumbnailer names its output as it likes; it is a PNG all the same.
  if (o.has("thumbnail")) {
    const std::string n = o.value("thumbnail");
    if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos || std::stoi(n) < 1 ||
        std::stoi(n) > THUMBMAX)
      return usage("--thumbnail " + n + ": expected a size of 1 to " + std::to_string(THUMBMAX));
    if (o.values.size() > 1) return usage("--thumbnail takes no other option");
    return topng(in, from, out, std::stoi(n));
  }
  if (into == names::other && to != "png")
    return fail(out, "unknown extension: expected .pcs, .cat or .png");

  convert::choices c;
  if (o.has("fit") && o.has("crop")) return usage("--fit and --crop exclude each other");
  c.how = o.has("fit") ? convert::sizing::fit : o.has("crop") ? convert::sizing::crop : convert::sizing::automatic;
  if (o.has("dither") && !convert::dithernamed(o.value("dither"), c.colour))
    return usage("--dither " + o.value("dither") + ": expected none, ordered or diffuse");
  if (o.has("half")) {
    const std::string n = o.value("half");
    if (n.empty() || n.size() > 4 || n.find_first_not_of("0123456789") != std::string::npos)
      return usage("--half " + n + ": expected a number");
    c.half = std::stoi(n);
    const convert::rect places = convert::pasteplaces(c.half);
    if (c.half < convert::MINHALF || places.w == 0)
      return usage("--half " + n + ": a block of that half-size cannot be pasted anywhere (half-sizes " +
                   std::to_string(convert::MINHALF) + " to " + std::to_string(convert::MAXHALF) + " can)");
    if (c.half > convert::defaulthalf())
      warn(out, "a block of half-size " + n + " pastes only with the crosshair in screen columns " +
                    std::to_string(places.x) + " to " + std::to_string(places.x + places.w - 1) + " and rows " +
                    std::to_string(places.y) + " to " + std::to_string(places.y + places.h - 1));
  }
  // Pictures and blocks are known by their extensions; any other input is an image, known by its
  // first bytes.
  const bool making = from == names::other;
  if (making && to == "png")
    return fail(out, "cannot make an image from an image: one of the two must be a picture (.pcs) or block (.cat)");
  if (!making && to != "png")
    return fail(out, "cannot make ." + to + " from ." + extension(in) + ": convert one of the two to .png first");
  if (making ? o.has("display") : (o.has("fit") || o.has("crop") || o.has("dither") || o.has("half")))
    return usage(making ? "--display is for a picture written as PNG"
                        : "--fit, --crop, --dither and --half are for an image made into a picture or block");
  if (o.has("half") && into != names::block) return usage("--half is for a block (.cat)");
  if (o.has("display") && from != names::picture) return usage("--display is for a picture (.pcs)");
  return making ? fromimage(in, into, out, c) : topng(in, from, out, o.has("display") ? -1 : 0);
}
