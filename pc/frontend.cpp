// The source the PC's services take their keys, pauses and answers from: the front end, or the
// session core's stand-in while a session runs again.
#include "pc/frontend.h"

namespace pc {

namespace {

bool hostanswers(service, int&, std::uint8_t*, int) { return false; }

const source live = {fe_wait, fe_poll, fe_delay, fe_idle, hostanswers};
const source* chosen = &live;

}  // namespace

void feedfrom(const source* standin) { chosen = standin ? standin : &live; }

const source& from() { return *chosen; }

bool rerunning() { return chosen != &live; }

}  // namespace pc
