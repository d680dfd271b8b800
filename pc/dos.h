// The DOS file system as the program meets it: names in the current directory match without regard to case.
#pragma once
#include <cstddef>
#include <cstdio>

namespace pc {

// Called before a file is opened for reading or replaced: copies into found the name of the file in the
// current directory that matches name regardless of case, or name itself when none does.
void dosname(const char* name, char* found, std::size_t size);

// Called for every file the program reads: opens the file of that name (matched regardless of case)
// in the current directory, or null when there is none. Only ordinary files open, as on a DOS disk,
// where a directory is never a file and nothing can keep a read waiting.
std::FILE* dosopen(const char* name, const char* mode);

// Called when a printer definition is not in the current directory: opens the file of that name among
// the printer definitions installed with the program, for reading as text, or null when there is none.
std::FILE* printeropen(const char* name);

}  // namespace pc
