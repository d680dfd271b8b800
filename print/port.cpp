// The two routines over the BIOS printer service: the busy bit of printer 0, and one byte to a printer.
#include "pc/printer.h"
#include "pc/timer.h"
#include "print/print.h"

namespace tintora {

bool stalled = false;

std::uint8_t status() { return pc::biosprint(pc::PRN_STATUS, 0, 0) & pc::PRN_NOTBUSY; }

// The wait follows printer 0 whatever printer takes the byte; a byte that the printer it goes to did
// not take (the time-out bit) is offered again, so that no byte of a dump is lost to a slow printer.
// A printer that stays busy or keeps refusing the byte for ten seconds stalls the dump: nothing
// more is sent until the next dump starts. The ten seconds are the program's clock's, or sooner the
// host's: a printer whose status shows a time-out has waited them on the host's clock, which a
// window that shows the screen while it waits lets run faster than the program's.
std::uint8_t putout(std::uint8_t character, int port) {
  if (stalled) return 0;
  const std::uint32_t start = pc::ticks();
  for (;;) {
    if (status() != 0) {
      const std::uint8_t result = pc::biosprint(pc::PRN_PRINT, character, port);
      if (!(result & pc::PRN_TIMEOUT)) return result;
    }
    if (pc::ticks() - start >= 10000 || (pc::biosprint(pc::PRN_STATUS, 0, port) & pc::PRN_TIMEOUT)) {
      stalled = true;
      return 0;
    }
    pc::idle(50);
  }
}

}  // namespace tintora
