// The screen dumps: the picture area turned a quarter turn, 80 bands of 8 screen columns from the
// right edge, as ESC/P bit images; one dot per pixel (monochrome) or four, one per colour bit (grey).
#include "pc/keyboard.h"
#include "print/print.h"

namespace tintora {

// The print area, inclusive.
constexpr int xmin = 0, xmax = PICTUREW - 1, ymin = TOPROW, ymax = BOTTOMROW;
std::uint8_t background = 0;  ///< colour of pixel (0, 0) at the start of a dump; it prints blank

namespace {

// ESC, graphics code, dot-column count, then a blank left margin: set once, like the program always did.
std::array<std::uint8_t, 405> monobuff = [] {
  std::array<std::uint8_t, 405> b{};
  b[0] = 0x1B;
  b[2] = 401 & 0xFF;
  b[3] = 401 >> 8;
  return b;
}();

std::array<std::uint8_t, 1608> greybuff = [] {
  std::array<std::uint8_t, 1608> b{};
  b[0] = 0x1B;
  b[2] = 1604 & 0xFF;
  b[3] = 1604 >> 8;
  return b;
}();

// Dot byte k (0-3) of band x at row y: bit 7 is pixel x, bit 0 pixel x - 7. k = -1 asks for the
// monochrome byte, any colour but the background.
std::uint8_t dots(int x, int y, int k) {
  std::uint8_t savechar = 0;
  for (int i = 0; i < 8; i++) {
    const int c = quickread(static_cast<i16>(x - i), static_cast<i16>(y));
    if (c != background && (k < 0 || (c >> k) & 1)) savechar |= 1;
    if (i < 7) savechar = static_cast<std::uint8_t>(savechar << 1);
  }
  return savechar;
}

void send(const std::uint8_t* bytes, int n, int port) {
  for (int i = 0; i < n; i++) putout(bytes[i], port);
}

void printrow(int x, char c, int port) {
  monobuff[1] = static_cast<std::uint8_t>(c);
  for (int y = ymin; y <= ymax; y++) monobuff[84 + (y - ymin)] = dots(x, y, -1);
  send(monobuff.data(), 405, port);
  putout(0x0D, port);
  putout(0x0A, port);
}

void colorpr(int x, char d, int port) {
  greybuff[1] = static_cast<std::uint8_t>(d);
  for (int y = ymin; y <= ymax; y++)
    for (int k = 0; k < 4; k++) greybuff[324 + 4 * (y - ymin) + k] = dots(x, y, k);
  // Two passes on one line, each with every other dot column, so no pass prints two neighbours.
  send(greybuff.data(), 324, port);
  for (int i = 324; i < 1608; i += 2) {
    putout(greybuff[i], port);
    putout(0, port);
  }
  putout(0x0D, port);
  send(greybuff.data(), 324, port);
  for (int i = 325; i < 1608; i += 2) {
    putout(0, port);
    putout(greybuff[i], port);
  }
  putout(0x0D, port);
  putout(0x0A, port);
}

int dump(bool grey) {
  stalled = false;
  int port = 0;
  std::array<char, 40> name{};
  if (readconfig(port, name) < 0) return -1;
  std::array<std::uint8_t, 4> codes{};
  if (readcodes(name.data(), codes, grey ? 4 : 3) < 0) return -1;
  if (port == -1) return -1;
  port -= 1;
  putout(0x1B, port);
  putout(codes[0], port);
  putout(codes[1], port);
  for (int i = 0; i < 12; i++) putout(0x0A, port);
  background = static_cast<std::uint8_t>(quickread(0, 0));
  for (int x = xmax; x >= xmin + 7; x -= 8) {
    if (pc::kbhit() && readkey() == K_ESC) {
      putout(0x1B, port);
      putout(0x32, port);
      break;
    }
    if (stalled) break;  // ends as an abort ends; the stalled printer takes nothing more
    if (grey)
      colorpr(x, static_cast<char>(codes[3]), port);
    else
      printrow(x, static_cast<char>(codes[2]), port);
  }
  return putout(0x0C, port);
}

}  // namespace

int printscr() { return dump(false); }
int printclr() { return dump(true); }

void keyf9(mode m, pending& p) {
  takedown(p);
  blank(SHORTW);
  say(0, "Would you like shades of grey to represent color? (y, n) ");
  const int answer = onekey();
  if (status() == 0) {
    putback(m, PUT_MESSAGE, "Printer problem", SHORTW);
    return;
  }
  cursor(0, 0);
  int result = 0;
  bool dumped = false;
  if (answer != K_ESC) {
    say(SHORTW, "Printing...");
    result = (answer == 'y' || answer == 'Y') ? printclr() : printscr();
    dumped = true;
  }
  cursor(0, 0);
  if (dumped && stalled)
    putback(m, PUT_MESSAGE, "Printer problem", SHORTW);
  else if (!(dumped && result == -1))
    putback(m, PUT_MESSAGE, nullptr, SHORTW);
  else
    putback(m, 0);  // the reader's message stays
}

}  // namespace tintora
