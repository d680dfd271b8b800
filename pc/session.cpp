// The program's word on where it is in the session, passed on to the listeners.
#include "pc/session.h"
#include "pc/listen.h"

namespace pc {

void rest(bool line, bool pending) { reportrest(line, pending); }

void stepped() { reportstep(); }

}  // namespace pc
