// A new file of its own beside a name, for contents that are to replace the file of that name only
// once they are complete: the disk under the DOS file services and the outputs of the front ends
// and companions make their temporaries with it.
#pragma once
#include <string>

namespace pc {

// Creates for writing, exclusively and never through a link, the file path + tag + a suffix that no
// file has yet, with the permissions a new file gets. Returns its descriptor and sets made to its
// name, or returns -1 (errno says why).
int newfile(const std::string& path, const char* tag, std::string& made);

}  // namespace pc
