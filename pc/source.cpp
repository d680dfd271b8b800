// The source the keyboard and timer services read: the stand-in while a session runs again, else the
// front end linked into the program.
#include "pc/frontend.h"

namespace pc {

namespace {
bool hostanswers(service, int&, std::uint8_t*, int) { return false; }
const source live = {fe_wait, fe_poll, fe_delay, fe_idle, hostanswers};
}  // namespace

const source& from() {
  const source* s = standin();
  return s ? *s : live;
}

}  // namespace pc
