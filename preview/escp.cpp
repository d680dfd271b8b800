// The printer follows the 9-pin ESC/P conventions the dumps are written for (ESC 3 in 1/216 inch,
// ESC \ in 1/120), knows the 24-pin bit-image modes by their density and needles, and steps over
// every other ESC command by its length without acting on it.
#include "preview/escp.h"
#include <algorithm>

namespace escp {

namespace {

constexpr int CHARW = UNIT / 10;    // a pica character, which text and BS move the head by
constexpr int TABW = 8 * CHARW;     // the default tab stops, every eight characters

// A bit-image mode: the column pitch, needles per column, bytes per column, needle pitch, and
// whether a needle may fire in neighbouring columns.
struct graphics {
  int width = 0;   // units per column
  int dots = 0;
  int bytes = 0;
  int pitch = 0;   // units from one needle to the next
  bool spaced = false;  // the second of two neighbouring dots is left out
};

graphics mode(int m) {
  constexpr int nine = UNIT / 72, twentyfour = UNIT / 180, fortyeight = UNIT / 360;
  switch (m) {
    case 0: return {UNIT / 60, 8, 1, nine};
    case 1: return {UNIT / 120, 8, 1, nine};
    case 2: return {UNIT / 120, 8, 1, nine, true};
    case 3: return {UNIT / 240, 8, 1, nine, true};
    case 4: return {UNIT / 80, 8, 1, nine};
    case 5: return {UNIT / 72, 8, 1, nine};
    case 6: return {UNIT / 90, 8, 1, nine};
    case 7: return {UNIT / 144, 8, 1, nine};
    case 32: return {UNIT / 60, 24, 3, twentyfour};
    case 33: return {UNIT / 120, 24, 3, twentyfour};
    case 38: return {UNIT / 90, 24, 3, twentyfour};
    case 39: return {UNIT / 180, 24, 3, twentyfour};
    case 40: return {UNIT / 360, 24, 3, twentyfour};
    case 71: return {UNIT / 180, 48, 6, fortyeight};
    case 72: return {UNIT / 360, 48, 6, fortyeight, true};
    case 73: return {UNIT / 360, 48, 6, fortyeight};
    default: return {};
  }
}

// Bytes per column of a mode this printer does not know, by the family its number belongs to, so
// that its data can at least be stepped over.
int unknownbytes(int m) { return m < 32 ? 1 : m < 64 ? 3 : 6; }

struct printer {
  const std::string& in;
  const std::function<void(const page&)>& done;
  report& r;
  const int rows;            // the form length in device pixels
  const long long pagelen;   // and in units
  std::size_t at = 0;
  long long y = 0;       // units from the top of the first page
  long long x = 0;       // units from the left edge
  int spacing = UNIT / 6;
  int assigned[4] = {0, 1, 2, 3};  // the modes of ESC K, L, Y, Z, which ESC ? can change
  long long current = 0;           // the page under the head
  page sheet;
  bool inked = false;              // the current page has dots
  long long pages = 0;             // pages handed out

  printer(const std::string& bytes, const std::function<void(const page&)>& out, report& rep, const paper& p)
      : in(bytes), done(out), r(rep), rows(p.rows), pagelen(static_cast<long long>(p.rows) * PIXEL), sheet(p.rows) {}

  int byte(std::size_t i) const { return static_cast<std::uint8_t>(in[i]); }

  void skip(std::size_t offset, std::size_t n = 1) {
    if (r.skipped == 0) {
      r.first = static_cast<long>(offset);
      r.firstbyte = byte(offset);
    }
    r.skipped += static_cast<long>(n);
  }

  // Hands out the pages before page `to`, where the head now is. Past MAXPAGES nothing is kept.
  void feedto(long long to) {
    for (; current < to; current++) {
      if (current >= MAXPAGES) {
        current = to;
        r.cut = true;
        break;
      }
      done(sheet);
      pages++;
      if (inked) sheet = page(rows);
      inked = false;
    }
  }

  // One dot spanning [left, left + w) across and [top, top + h) down, in units.
  void dot(long long left, long long top, int w, int h) {
    const long long x0 = left / PIXEL, x1 = std::max(x0 + 1, (left + w) / PIXEL);
    const long long y0 = top / PIXEL, y1 = std::max(y0 + 1, (top + h) / PIXEL);
    for (long long py = y0; py < y1; py++) {
      const long long p = py / rows;
      if (p >= MAXPAGES) {  // the pages up to the limit come out, blank as they are
        feedto(MAXPAGES);
        r.cut = true;
        continue;
      }
      if (p < current) continue;  // a page already out of the printer stays as it was
      feedto(p);
      for (long long px = x0; px < x1 && px < PAGEW; px++) {
        sheet.dots[static_cast<std::size_t>(py % rows) * PAGEW + static_cast<std::size_t>(px)] = 1;
        inked = true;
      }
    }
  }

  // n columns of bit-image data from offset `from`, bit 7 of a column's first byte the top needle.
  void columns(std::size_t from, long long n, const graphics& g) {
    bool fired[48] = {};  // each needle in the column before
    for (long long c = 0; c < n; c++, x += g.width) {
      const std::size_t base = from + static_cast<std::size_t>(c * g.bytes);
      for (int k = 0; k < g.dots; k++) {
        const bool wanted = byte(base + static_cast<std::size_t>(k / 8)) & (0x80 >> (k % 8));
        const bool fires = wanted && !(g.spaced && fired[k]);
        if (fires) dot(x, y + static_cast<long long>(k) * g.pitch, g.width, g.pitch);
        fired[k] = fires;
      }
    }
  }

  // Bytes left from `i` on; the stream may end inside a command.
  std::size_t left(std::size_t i) const { return i < in.size() ? in.size() - i : 0; }

  // A command with a count nL nH at offset i (the count's first byte) and `per` data bytes a count:
  // returns the offset after its data, drawing it with g when g is given.
  std::size_t bitimage(std::size_t i, int per, const graphics* g) {
    if (left(i) < 2) return truncated();
    const long long n = byte(i) | (byte(i + 1) << 8);
    const std::size_t data = i + 2, need = static_cast<std::size_t>(n * per);
    const long long whole = static_cast<long long>(std::min(need, left(data)) / static_cast<std::size_t>(per));
    if (g) columns(data, whole, *g);
    if (left(data) < need) return truncated();
    return data + need;
  }

  std::size_t truncated() {
    r.truncated = true;
    return in.size();
  }

  // Steps over parameters until a NUL, as the tab settings end (at most `most` values).
  std::size_t untilnul(std::size_t i, int most) {
    for (int n = 0; n <= most; n++, i++) {
      if (i >= in.size()) return truncated();
      if (byte(i) == 0) return i + 1;
    }
    return i;
  }

  void formfeed() {
    const long long next = y / pagelen + 1;
    feedto(next);
    y = next * pagelen;
    x = 0;
  }

  void linefeed(long long units) {
    y += units;
    x = 0;
  }

  // The command after ESC at offset i (the command letter); returns the offset after it.
  std::size_t escape(std::size_t i) {
    if (i >= in.size()) return truncated();
    const int c = byte(i);
    const std::size_t p = i + 1;  // its first parameter
    auto params = [&](std::size_t n) { return left(p) < n ? truncated() : p + n; };
    switch (c) {
      case 'K': case 'L': case 'Y': case 'Z': {
        const int slot = c == 'K' ? 0 : c == 'L' ? 1 : c == 'Y' ? 2 : 3;
        const graphics g = mode(assigned[slot]);
        return bitimage(p, 1, &g);
      }
      case '*': {
        if (left(p) < 1) return truncated();
        const int m = byte(p);
        const graphics g = mode(m);
        if (g.dots) return bitimage(p + 1, g.bytes, &g);
        const std::size_t end = bitimage(p + 1, unknownbytes(m), nullptr);
        skip(i - 1, end - (i - 1));
        return end;
      }
      case '^': {  // nine-needle graphics: two bytes a column, the ninth needle in bit 7 of the second
        if (left(p) < 1) return truncated();
        const graphics g = {byte(p) == 1 ? UNIT / 120 : UNIT / 60, 9, 2, UNIT / 72};
        return bitimage(p + 1, 2, &g);
      }
      case '?': {
        if (left(p) < 2) return truncated();
        const int letter = byte(p), m = byte(p + 1);
        const int slot = letter == 'K' ? 0 : letter == 'L' ? 1 : letter == 'Y' ? 2 : letter == 'Z' ? 3 : -1;
        if (slot >= 0) assigned[slot] = m;
        return p + 2;
      }
      case '@':
        spacing = UNIT / 6;
        for (int k = 0; k < 4; k++) assigned[k] = k;
        x = 0;
        return p;
      case '0': spacing = UNIT / 8; return p;
      case '1': spacing = 7 * UNIT / 72; return p;
      case '2': spacing = UNIT / 6; return p;
      case '3': if (left(p) < 1) return truncated(); spacing = byte(p) * (UNIT / 216); return p + 1;
      case 'A': if (left(p) < 1) return truncated(); spacing = byte(p) * (UNIT / 72); return p + 1;
      case '+': if (left(p) < 1) return truncated(); spacing = byte(p) * (UNIT / 360); return p + 1;
      case 'J': if (left(p) < 1) return truncated(); y += byte(p) * (UNIT / 216); return p + 1;
      case 'j':  // reverse feed, no further back than the top of the page under the head
        if (left(p) < 1) return truncated();
        y = std::max(y - byte(p) * (UNIT / 216), current * pagelen);
        return p + 1;
      case '$':
        if (left(p) < 2) return truncated();
        x = static_cast<long long>(byte(p) | (byte(p + 1) << 8)) * (UNIT / 60);
        return p + 2;
      case '\\':
        if (left(p) < 2) return truncated();
        x = std::max(0LL, x + static_cast<std::int16_t>(byte(p) | (byte(p + 1) << 8)) * (UNIT / 120));
        return p + 2;
      // Commands of no effect on the dots, stepped over by their parameters.
      case '#': case '4': case '5': case '6': case '7': case '8': case '9': case '<': case '=': case '>':
      case 'E': case 'F': case 'G': case 'H': case 'M': case 'O': case 'P': case 'T': case 'g':
      case 0x0E: case 0x0F:
        return p;
      case ' ': case '!': case '%': case '-': case '/': case 'I': case 'N': case 'Q': case 'R': case 'S':
      case 'U': case 'W': case 'a': case 'h': case 'i': case 'k': case 'l': case 'm': case 'p': case 'q':
      case 'r': case 's': case 't': case 'w': case 'x': case 0x19:
        return params(1);
      case 'e': case 'f': case 'c':
        return params(2);
      case ':': case 'X':
        return params(3);
      case 'C':  // page length in lines, or with a NUL first in inches
        if (left(p) < 1) return truncated();
        return params(byte(p) == 0 ? 2 : 1);
      case 'B': return untilnul(p, 16);
      case 'D': return untilnul(p, 32);
      case 'b': return left(p) < 1 ? truncated() : untilnul(p + 1, 16);
      case '&': {  // characters n to m defined, each an attribute byte and 11 columns
        if (left(p) < 3) return truncated();
        const int n = byte(p + 1), m = byte(p + 2);
        return params(3 + static_cast<std::size_t>(m >= n ? m - n + 1 : 0) * 12);
      }
      case '(': {  // the extended commands: a letter, a 16-bit length and that many bytes
        if (left(p) < 3) return truncated();
        return params(3 + static_cast<std::size_t>(byte(p + 1) | (byte(p + 2) << 8)));
      }
      case '.': return raster(p);
      default:
        skip(i - 1, 2);
        return p;
    }
  }

  // ESC . raster graphics, stepped over: m rows of n dots, plain or run-length coded.
  std::size_t raster(std::size_t p) {
    if (left(p) < 6) return truncated();
    const int coding = byte(p), rows = byte(p + 3);
    const std::size_t n = static_cast<std::size_t>(byte(p + 4) | (byte(p + 5) << 8));
    const std::size_t need = static_cast<std::size_t>(rows) * ((n + 7) / 8);
    std::size_t i = p + 6;
    if (coding == 0) return left(i) < need ? truncated() : i + need;
    if (coding != 1) {
      skip(p - 2, i - (p - 2));
      return i;
    }
    for (std::size_t got = 0; got < need;) {
      if (left(i) < 2) return truncated();
      const int count = byte(i);
      if (count < 128) {
        got += static_cast<std::size_t>(count) + 1;
        i += static_cast<std::size_t>(count) + 2;
      } else {
        got += static_cast<std::size_t>(257 - count);
        i += 2;
      }
    }
    return std::min(i, in.size());
  }

  void run() {
    while (at < in.size()) {
      const std::size_t here = at;
      const int b = byte(at++);
      switch (b) {
        case 0x1B: at = escape(at); break;
        case 0x0D: x = 0; break;
        case 0x0A: linefeed(spacing); break;
        case 0x0B: linefeed(spacing); break;  // no vertical tabs are set: a line feed
        case 0x0C: formfeed(); break;
        case 0x08: x = std::max(0LL, x - CHARW); break;
        case 0x09: x = (x / TABW + 1) * TABW; break;
        case 0x00: case 0x07: case 0x0E: case 0x0F: case 0x11: case 0x12: case 0x13: case 0x14: case 0x18:
        case 0x7F:
          break;
        default:
          skip(here);
          if (b >= 0x20) x += CHARW;
      }
    }
    if (current < MAXPAGES && (inked || pages == 0)) {
      done(sheet);
      pages++;
    }
  }
};

}  // namespace

void print(const std::string& bytes, const std::function<void(const page&)>& done, report& r, const paper& sheet) {
  r = report();
  printer p(bytes, done, r, sheet);
  p.run();
}

}  // namespace escp
