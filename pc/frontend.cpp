// The stand-in the PC's services take their keys, pauses and answers from while a session runs again.
#include "pc/frontend.h"

namespace pc {

namespace {
const source* chosen = nullptr;  // nullptr: live
}  // namespace

void feedfrom(const source* s) { chosen = s; }

const source* standin() { return chosen; }

bool rerunning() { return chosen != nullptr; }

}  // namespace pc
