// Files coming into the page's folder, checked and converted as tintora-convert checks and converts
// them: a name the program could never open is refused with the reason, a damaged picture or block
// and an image that is no image or past the limits are refused before the browser decodes it, and
// the colours the browser decoded become a picture or block with the converter's fit and dither.
#include <emscripten.h>
#include <cstdint>
#include <string>
#include "convert/fit.h"
#include "convert/images.h"
#include "convert/pictures.h"
#include "host/names.h"

namespace {

std::string said;  // the last answer handed to the page
std::string made;  // the bytes of the last file made

const char* say(const std::string& text) {
  said = text;
  return said.c_str();
}

}  // namespace

extern "C" {

// Why the program could never open a file of this name, or "" when it can; and the rule.
EMSCRIPTEN_KEEPALIVE const char* web_unopenable(const char* name) { return say(names::unopenable(name)); }
EMSCRIPTEN_KEEPALIVE const char* web_rule() { return names::RULE; }

// The largest file taken in.
EMSCRIPTEN_KEEPALIVE double web_inputlimit() { return static_cast<double>(convert::INPUTLIMIT); }

// What is wrong with a file of the program's kinds (a picture or block; others are taken as they are),
// or "" when nothing is.
EMSCRIPTEN_KEEPALIVE const char* web_checkfile(const char* name, const std::uint8_t* bytes, int size) {
  const names::kind k = names::kindof(name);
  if (k == names::other) return say("");
  const std::string b(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  convert::image i;
  std::string error;
  if (k == names::picture ? convert::readpicture(b, i, error) : convert::readblock(b, i, error)) return say("");
  return say((k == names::picture ? "not a complete picture file: " : "not a complete block file: ") + error);
}

// What is wrong with an image's bytes before they are decoded, or "" when nothing is.
EMSCRIPTEN_KEEPALIVE const char* web_checkimage(const std::uint8_t* bytes, int size) {
  std::string format, error;
  const std::string b(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  return say(convert::checkimage(b, format, error) ? "" : error);
}

// A picture (block 0) or block made from w x h pixels of RGBA, sized (0 automatic, 1 fit, 2 crop)
// and dithered (0 none, 1 ordered, 2 diffuse) as tintora-convert's options say: its bytes are then
// at web_made, web_madesize long. Returns what was cut or filled in, or "" for nothing, or with a
// first "!" why nothing was made.
EMSCRIPTEN_KEEPALIVE const char* web_fromimage(const std::uint8_t* pixels, int w, int h, int block, int sizing,
                                               int dither) {
  made.clear();
  if (!convert::withinlimits(w, h)) return say("!" + convert::toolargemessage(w, h));
  convert::rgba in;
  in.w = w;
  in.h = h;
  in.px.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  convert::choices c;
  c.how = sizing == 1 ? convert::sizing::fit : sizing == 2 ? convert::sizing::crop : convert::sizing::automatic;
  c.colour = dither == 1 ? convert::dither::ordered : dither == 2 ? convert::dither::diffuse : convert::dither::none;
  std::string note;
  made = convert::fileof(in, block != 0, c, note);
  return say(note);
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_made() { return reinterpret_cast<const std::uint8_t*>(made.data()); }
EMSCRIPTEN_KEEPALIVE int web_madesize() { return static_cast<int>(made.size()); }

// Room for size bytes of the page's, kept until the next call for the same room: 0 for a file's
// bytes, 1 for its name (with a 0 byte after it). Size 0 gives the room's memory back, as an
// image's colours may take a few hundred megabytes.
EMSCRIPTEN_KEEPALIVE std::uint8_t* web_room(int which, int size) {
  static std::string rooms[2];
  std::string& room = rooms[which & 1];
  if (size == 0) std::string().swap(room);
  else room.assign(static_cast<std::size_t>(size), '\0');
  return reinterpret_cast<std::uint8_t*>(room.data());
}

}  // extern "C"
