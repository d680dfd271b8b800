// BIOS printers 0-2: each sends its bytes, in order, to its sink (a file appended to, or a device).
// A sink that cannot be opened or written reports busy with an I/O error, as an off-line printer does.
#include "pc/printer.h"
#include <cstdio>
#include "pc/machine.h"

namespace pc {

std::array<std::string, 3> lptpath = {"lpt1.prn", "lpt2.prn", "lpt3.prn"};
bool printerbusy = false;

namespace {

std::array<std::FILE*, 3> sink{};
std::array<bool, 3> failed{};

std::FILE* opensink(int printer) {
  if (!sink[printer] && !failed[printer]) {
    sink[printer] = std::fopen(lptpath[printer].c_str(), "ab");
    if (!sink[printer]) failed[printer] = true;
  }
  return sink[printer];
}

// A sink that failed stays failed (busy) until the printers are reset.
void drop(int printer) {
  std::fclose(sink[printer]);
  sink[printer] = nullptr;
  failed[printer] = true;
}

}  // namespace

void closeprinters() {
  for (int i = 0; i < 3; i++) {
    if (sink[i]) std::fclose(sink[i]);
    sink[i] = nullptr;
    failed[i] = false;
  }
}

std::uint8_t biosprint(int command, std::uint8_t byte, int printer) {
  if (printer < 0 || printer > 2) return PRN_TIMEOUT | PRN_IOERROR;  // no such adapter
  if (printer == 0 && printerbusy) return PRN_SELECTED | PRN_IOERROR;
  std::FILE* f = opensink(printer);
  if (!f) return PRN_IOERROR;
  if (command == PRN_PRINT && std::fputc(byte, f) == EOF) {
    drop(printer);
    return PRN_IOERROR;
  }
  return PRN_NOTBUSY | PRN_SELECTED;
}

void flushprinters() {
  for (int i = 0; i < 3; i++)
    if (sink[i] && std::fflush(sink[i]) != 0) drop(i);
}

}  // namespace pc
