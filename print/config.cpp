// The printer configuration: tintora.cnf with the port and the printer definition file name, the
// printer definition files of hexadecimal codes, and the "p" key.
#include <cstdio>
#include <cstring>
#include "files/files.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "print/print.h"

namespace tintora {

namespace {

std::FILE* opentext(const char* name) { return pc::dosopen(name, "r"); }

void nocnf() { say(69, "Config file not found, press \"p\" to enter printer port number"); }
void badcnf() { say(69, "Invalid config file, press \"p\" to enter printer port number"); }
void badpdf() { say(0, "Invalid printer definition file, press \"p\" to enter printer port number"); }

}  // namespace

bool configure(int port) {
  words[0] = 1;  // nothing typed yet: Enter alone keeps the default type
  wordprompt("Enter printer type ");
  std::array<char, 20> type{};
  if (words[0] == 0 || words[0] == 1)
    std::strcpy(type.data(), "epson");
  else
    std::snprintf(type.data(), type.size(), "%.8s", words.data());  // cut after the eighth character
  std::strcat(type.data(), ".pdf");
  std::array<char, 24> text{};
  std::snprintf(text.data(), text.size(), "%d ", port);
  bool written = wopen("tintora.cnf");
  if (written) {
    wtext(text.data());
    wtext(type.data());
    wtext(" ");
    written = wclose();
  }
  if (!written) {
    cursor(0, 0);
    say(71, "Drive not ready");
  }
  return written;
}

int readinfo() {
  std::FILE* f = opentext("tintora.cnf");
  if (!f) {
    nocnf();
    return -1;
  }
  int port = 0;
  if (std::fscanf(f, "%d", &port) != 1) port = 0;
  std::fclose(f);
  return port;
}

int readconfig(int& port, std::array<char, 40>& name) {
  std::FILE* f = opentext("tintora.cnf");
  if (!f) {
    nocnf();
    return -1;
  }
  const bool number = std::fscanf(f, "%d", &port) == 1;
  const bool word = number && std::fscanf(f, "%39s", name.data()) == 1;
  const int next = word ? std::fgetc(f) : EOF;
  std::fclose(f);
  // A name longer than the buffer, a missing field, or a name with a directory part is a damaged file.
  const bool fits = next == EOF || next == ' ' || next == '\t' || next == '\n' || next == '\r' ||
                    next == '\v' || next == '\f';
  if (!number || !word || !fits || std::strchr(name.data(), '/') || (port != -1 && (port < 1 || port > 3))) {
    badcnf();
    return -1;
  }
  return 0;
}

int readcodes(const char* name, std::array<std::uint8_t, 4>& codes, int count) {
  std::FILE* f = opentext(name);
  if (!f) f = pc::printeropen(name);
  if (!f) {
    badpdf();
    return -1;
  }
  int n = 0;
  unsigned int code = 0;
  while (n < count && std::fscanf(f, "%x", &code) == 1) codes[n++] = static_cast<std::uint8_t>(code & 0xFF);
  std::fclose(f);
  if (n < count) {
    badpdf();
    return -1;
  }
  return 0;
}

void keyp(mode m, pending& p) {
  blank(71);
  cursor(0, 0);
  pc::cprintf("Enter parallel port number (1-3) ");
  readinfo();  // only for its message when there is no configuration yet
  i16 port = numscan(32);
  while (port != -1 && (port < 1 || port > 3)) port = numprompt("Invalid printer port enter again or ESC ");
  // A failed write keeps "Drive not ready" on the message line instead of the resting message,
  // which would hide that nothing was stored.
  if (port != -1 && !configure(static_cast<int>(port))) return;
  resting(m, p, m == circlemode ? 73 : 71);
}

}  // namespace tintora
