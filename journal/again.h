// Starting the program again from power-on: undo and redo throw again from inside the program's wait
// for a key, and the session core catches it around the program's run. The catch is a file of its
// own so that a build where catching costs every call it may pass through (the page's WebAssembly)
// builds only this file to catch.
#pragma once

namespace journal {

struct again {};  // thrown to start the program again from power-on

// Runs body: true when it returned, false when it threw again (its stack abandoned).
bool through(void (*body)());

}  // namespace journal
