// The printer configuration: tintora.cnf with the port and the printer definition file name, the
// printer definition files of hexadecimal codes, and the "p" key.
#include <cstring>
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/format.h"
#include "print/print.h"

namespace tintora {

namespace {

void nocnf() { say(HINTW, "Config file not found, press \"p\" to enter printer port number"); }
void badcnf() { say(HINTW, "Invalid config file, press \"p\" to enter printer port number"); }
void badpdf() { say(0, "Invalid printer definition file, press \"p\" to enter printer port number"); }

// tintora.cnf opened for reading, or -1 after the message for a file that is missing or may not be read.
int opencnf() {
  const int f = pc::dosopen(CONFIGNAME);
  if (f == -pc::DOS_DENIED)
    cantread(HINTW, CONFIGNAME);
  else if (f < 0)
    nocnf();
  return f < 0 ? -1 : f;
}

// A text file read as the C library's formatted input reads it ("%d", "%39s", "%x"): fields
// separated by white space, one character looked at ahead.
struct textin {
  int handle = -1;
  std::array<std::uint8_t, 256> buffer{};
  int length = 0;  ///< bytes in buffer
  int at = 0;      ///< next byte to take
};

constexpr int END = -1;  // no more characters

int peekc(textin& f) {
  if (f.at == f.length) {
    f.at = 0;
    f.length = pc::dosread(f.handle, f.buffer.data(), static_cast<int>(f.buffer.size()));
    if (f.length <= 0) {
      f.length = 0;
      return END;
    }
  }
  return f.buffer[f.at];
}

int getc(textin& f) {
  const int c = peekc(f);
  if (c != END) f.at++;
  return c;
}

bool space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int digit(int c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number in base 10 or 16 (with an optional 0x), after white space and an optional sign: its
// magnitude, saturated at 64 bits as the C library's conversion does, and its sign. False when no
// digit is there.
bool scannumber(textin& f, int base, std::uint64_t& magnitude, bool& negative, bool& saturated) {
  while (space(peekc(f))) f.at++;
  negative = false;
  if (peekc(f) == '+' || peekc(f) == '-') negative = getc(f) == '-';
  magnitude = 0;
  saturated = false;
  bool any = false;
  if (base == 16 && peekc(f) == '0') {
    getc(f);
    any = true;  // "0x" and no digit after it reads as 0
    if (peekc(f) == 'x' || peekc(f) == 'X') getc(f);
  }
  for (int d; (d = digit(peekc(f), base)) >= 0; f.at++) {
    any = true;
    if (magnitude > (UINT64_MAX - static_cast<std::uint64_t>(d)) / static_cast<std::uint64_t>(base))
      saturated = true;
    else
      magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
  }
  return any;
}

// "%d": a number that an int holds. One that does not fit (the C library would hold it at its limit
// and keep the low 32 bits, so that 4294967297 read as 1) counts as no number: a damaged file.
bool scanint(textin& f, int& value) {
  std::uint64_t m = 0;
  bool negative = false, saturated = false;
  if (!scannumber(f, 10, m, negative, saturated)) return false;
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (saturated || m > limit) return false;
  value = negative ? static_cast<int>(-static_cast<std::int64_t>(m)) : static_cast<int>(m);
  return true;
}

// "%x": an unsigned long as the C library converts it, of which the code keeps its low byte.
bool scanhex(textin& f, std::uint8_t& code) {
  std::uint64_t m = 0;
  bool negative = false, saturated = false;
  if (!scannumber(f, 16, m, negative, saturated)) return false;
  const std::uint64_t v = saturated ? UINT64_MAX : negative ? 0 - m : m;
  code = static_cast<std::uint8_t>(v & 0xFF);
  return true;
}

// "%39s": up to size - 1 characters that are not white space.
bool scanword(textin& f, char* out, int size) {
  while (space(peekc(f))) f.at++;
  int n = 0;
  while (n < size - 1 && peekc(f) != END && !space(peekc(f))) out[n++] = static_cast<char>(getc(f));
  out[n] = 0;
  return n > 0;
}

}  // namespace

bool configure(int port) {
  words[0] = 1;  // nothing typed yet: Enter alone keeps the default type
  wordprompt("Enter printer type ");
  std::array<char, 20> type{};
  if (words[0] == 0 || words[0] == 1)
    std::strcpy(type.data(), "epson");
  else
    pc::sformat(type.data(), type.size(), "%.*s", pc::DOS_NAMELENGTH, words.data());
  std::array<char, 40> text{};
  const int n = pc::sformat(text.data(), text.size(), "%d %s.pdf ", port, type.data());
  const int f = pc::doscreate(CONFIGNAME);
  bool written = f >= 0;
  if (written) {
    written = pc::doswrite(f, reinterpret_cast<const std::uint8_t*>(text.data()), n) == n;
    if (pc::dosclose(f) != 0) written = false;
  }
  if (!written) {
    cursor(0, 0);
    say(BLANKW, "Drive not ready");
  }
  return written;
}

int readinfo() {
  textin f;
  f.handle = opencnf();
  if (f.handle < 0) return -1;
  int port = 0;
  if (!scanint(f, port)) port = 0;
  pc::dosclose(f.handle);
  return port;
}

int readconfig(int& port, std::array<char, 40>& name) {
  textin f;
  f.handle = opencnf();
  if (f.handle < 0) return -1;
  const bool number = scanint(f, port);
  const bool word = number && scanword(f, name.data(), static_cast<int>(name.size()));
  const int next = word ? getc(f) : END;
  pc::dosclose(f.handle);
  // A name longer than the buffer, a missing field, or a name with a directory part is a damaged file.
  const bool fits = next == END || space(next);
  if (!number || !word || !fits || std::strchr(name.data(), '/') || (port != -1 && (port < 1 || port > 3))) {
    badcnf();
    return -1;
  }
  return 0;
}

int readcodes(const char* name, std::array<std::uint8_t, 4>& codes, int count) {
  textin f;
  const int here = pc::dosopen(name);
  f.handle = here >= 0 ? here : pc::printeropen(name);
  if (f.handle < 0) {
    if (here == -pc::DOS_DENIED)
      cantread(BLANKW, name);
    else
      badpdf();
    return -1;
  }
  int n = 0;
  while (n < count && scanhex(f, codes[n])) n++;
  pc::dosclose(f.handle);
  if (n < count) {
    badpdf();
    return -1;
  }
  return 0;
}

void keyp(mode m, pending& p) {
  blank(BLANKW);
  cursor(0, 0);
  pc::cprintf("Enter parallel port number (1-3) ");
  readinfo();  // only for its message when there is no configuration yet
  i16 port = numscan(32);
  while (port != -1 && (port < 1 || port > 3)) port = numprompt("Invalid printer port enter again or ESC ");
  // A failed write keeps "Drive not ready" on the message line instead of the resting message,
  // which would hide that nothing was stored.
  if (port != -1 && !configure(static_cast<int>(port))) return;
  resting(m, p, m == circlemode ? LONGW : BLANKW);
}

}  // namespace tintora
