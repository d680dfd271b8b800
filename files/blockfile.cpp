// Block files: the half-size, the records of the block relative to its bottom-left pixel, bottom row
// first, then 1000 three times; written from under the cut box and drawn centred on the paste box.
#include "files/files.h"
#include "pc/dos.h"
#include "pc/session.h"

namespace tintora {

void bsave(i16 x1, i16 y1, i16 a) {
  if (!askname("Enter filename to be cut out ", true)) {
    say(BLANKW, "Cancelled");
    return;
  }
  std::array<char, 20> name{};
  filename(BLOCKEXT, name);
  say(BLANKW, "Please be patient");
  const int left = x1 - a, bottom = y1 + blockoffset(a), c = blockwidth(a), d = blockheight(a);
  if (!wopen(name.data())) {
    say(BLANKW, "Can't open %s", name.data());
    return;
  }
  wword(a);
  for (int y = 0; y < d; y++)
    for (int x = 0; x < c; x++) {
      if (!onscreen(left + x, bottom - y)) continue;  // a box past the edge keeps only what is on the screen
      const i16 color = blockread(static_cast<i16>(left + x), static_cast<i16>(bottom - y));
      if (color != 0) wrecord(static_cast<i16>(x), static_cast<i16>(y), color);
    }
  wword(ENDMARK);
  wword(ENDMARK);
  wword(ENDMARK);
  wdone("Block saved", name.data());
}

// The name prompt keeps words as the last name prompt left it, so Enter alone pastes that name again.
void brestore(i16 x1, i16 y1) {
  if (!askname("Enter filename to paste ", false)) {
    say(BLANKW, "Cancelled");
    return;
  }
  std::array<char, 20> name{};
  filename(BLOCKEXT, name);
  const int f = ropen(name.data(), BLANKW);
  if (f < 0) return;
  std::array<std::uint8_t, 2> header{};
  if (pc::dosread(f, header.data(), 2) != 2) {
    pc::dosclose(f);
    shortfile(name.data());
    return;
  }
  const i16 a = static_cast<i16>(header[0] | (header[1] << 8));
  if (!blockfits(x1, y1, a)) {
    pc::dosclose(f);
    say(BLANKW, "Block too big to fit there");
    return;
  }
  const int left = x1 - a, bottom = y1 + blockoffset(a);
  pc::stepped();
  const bool done = drawrecords(f, left, bottom, -1);
  pc::dosclose(f);
  if (done)
    say(BLANKW, "Block restored");
  else
    shortfile(name.data());
}

}  // namespace tintora
