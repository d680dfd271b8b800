// The one catch of the start again (journal/again.h).
#include "journal/again.h"

namespace journal {

bool through(void (*body)()) {
  try {
    body();
    return true;
  } catch (const again&) {
    return false;
  }
}

}  // namespace journal
