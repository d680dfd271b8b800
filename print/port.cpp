// The two routines over the BIOS printer service: the busy bit of printer 0, and one byte to a printer.
#include "pc/printer.h"
#include "pc/timer.h"
#include "print/print.h"

namespace tintora {

bool stalled = false;

std::uint8_t status() { return pc::biosprint(pc::PRN_STATUS, 0, 0) & pc::PRN_NOTBUSY; }

// The wait follows printer 0 whatever printer takes the byte. A printer that stays busy for ten
// seconds stalls the dump: nothing more is sent until the next dump starts.
std::uint8_t putout(std::uint8_t character, int port) {
  if (stalled) return 0;
  const std::uint32_t start = pc::ticks();
  while (status() == 0) {
    if (pc::ticks() - start >= 10000) {
      stalled = true;
      return 0;
    }
    pc::idle(50);
  }
  return pc::biosprint(pc::PRN_PRINT, character, port);
}

}  // namespace tintora
