// The whole machine at once (pc/machine.h): back to its power-on state, every part in turn.
#include "pc/bios.h"
#include "pc/machine.h"

namespace pc {

void reset() {
  setvideomode(3);
  clearkeys();
  clock = 0;
  printerbusy = false;
  closeprinters();
  closefiles();
}

}  // namespace pc
