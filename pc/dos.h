// The DOS file system as the program meets it: names in the current directory match without regard to case.
#pragma once
#include <cstddef>

namespace pc {

// Called before a file is opened for reading or replaced: copies into found the name of the file in the
// current directory that matches name regardless of case, or name itself when none does.
void dosname(const char* name, char* found, std::size_t size);

// Called when a printer definition is not in the current directory: copies into found the path of the
// file of that name in the printer definitions installed with the program; false when there is none.
bool printerfile(const char* name, char* found, std::size_t size);

}  // namespace pc
