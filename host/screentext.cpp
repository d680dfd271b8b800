// The emulated screen's text cells as plain text, from the PC's record of the characters written.
#include "host/screentext.h"
#include "pc/machine.h"

namespace screentext {

std::string row(int r) {
  std::string t;
  if (r < 0 || r >= pc::TEXTROWS) return t;
  for (std::uint8_t c : pc::textcell[static_cast<std::size_t>(r)]) t += (c >= 32 && c <= 126) ? static_cast<char>(c) : '?';
  return t;
}

std::string all() {
  std::string t;
  for (int r = 0; r < pc::TEXTROWS; r++) t += row(r) + '\n';
  return t;
}

}  // namespace screentext
