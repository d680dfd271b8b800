// Block files: the half-size, the records of the block relative to its bottom-left pixel, bottom row
// first, then 1000 three times; written from under the cut box and drawn centred on the paste box.
#include "files/files.h"

namespace tintora {

namespace {

// Half-size a gives height 1.5a and vertical offset 0.75a, truncated as the stored files were made.
i16 offset(i16 a) { return static_cast<i16>(a * 3 / 4); }
i16 height(i16 a) { return static_cast<i16>(a * 3 / 2); }

}  // namespace

void bsave(i16 x1, i16 y1, i16 a) {
  if (!askname("Enter filename to be cut out ", true)) {
    say(71, "Cancelled");
    return;
  }
  std::array<char, 20> name{};
  filename(".cat", name);
  say(71, "Please be patient");
  const int left = x1 - a, bottom = y1 + offset(a), c = 2 * a, d = height(a);
  if (!wopen(name.data())) {
    say(71, "Can't open %s", name.data());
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
    say(71, "Cancelled");
    return;
  }
  std::array<char, 20> name{};
  filename(".cat", name);
  std::FILE* f = ropen(name.data());
  if (!f) {
    say(71, "File not found");
    return;
  }
  std::array<std::uint8_t, 2> header{};
  if (std::fread(header.data(), 2, 1, f) != 1) {
    std::fclose(f);
    shortfile(name.data());
    return;
  }
  const i16 a = static_cast<i16>(header[0] | (header[1] << 8));
  if (x1 + a > 631 || x1 - a < 1 || y1 + a > 340 || y1 - a < 27) {
    std::fclose(f);
    say(71, "Block too big to fit there");
    return;
  }
  const int left = x1 - a, bottom = y1 + offset(a);
  const bool done = drawrecords(f, left, bottom, -1);
  std::fclose(f);
  if (done)
    say(71, "Block restored");
  else
    shortfile(name.data());
}

}  // namespace tintora
