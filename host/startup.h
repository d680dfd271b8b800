// How the two front ends start the emulated PC: the options they share and the machine set up
// from them, so that the window and the runner begin in the same state.
#pragma once
#include <string>
#include <vector>
#include "host/options.h"

namespace startup {

// --lpt1, --lpt2, --lpt3: where the printers send their bytes; default names the folder they go to.
std::vector<options::option> printeroptions(const std::string& where);

// Power-on state, printers 1-3 sent where the options say (a relative path is taken from the folder
// the program was started in, which here returns), the printer definitions installed beside the
// program, and, with --dir, DIR as the program's current directory. False with a reason.
bool machine(const options::parsed& o, const char* argv0, std::string& here, std::string& error);

}  // namespace startup
