// The program's file names as the host's programs see them: whether a file is a picture or a block
// by its extension, and whether the program can open it by the name typed at its prompt.
#pragma once
#include <string>

namespace names {

enum kind { other, picture, block };

// Called by the window, the converter and the journal for any file's name or path: a picture (.pcs),
// a block (.cat) or neither, by the extension in any case, as the DOS disk matches names.
kind kindof(const std::string& name);

// The file's name without its folder and without the extension of a picture or block: what is typed
// at the program's prompt to open it.
std::string stem(const std::string& path);

// Called by the window before it opens a picture and by the converter before it writes one: whether
// the program opens the file by a typed name, one to eight letters and digits (in any case) before
// the extension of a picture or block.
bool typeable(const std::string& path);

// Called by the page for a file put into the program's folder: why the program could never open a
// file of this name (a sentence without its end), or empty when it can. It opens pictures, blocks
// and printer definitions by typed names and the configuration file by its own name (RULE).
std::string unopenable(const std::string& name);
inline constexpr const char* RULE =
    "Tintora opens files named with 1 to 8 letters or digits, then .pcs, .cat or .pdf, and tintora.cnf";

}  // namespace names
