// The user's folders as the XDG base directory and user directory rules place them, and the making
// of a folder with every folder above it.
#pragma once
#include <sys/types.h>
#include <string>

namespace folders {

// $XDG_STATE_HOME when it is an absolute path, else ~/.local/state (./.local/state with no $HOME):
// where a program keeps what it leaves for its next run, such as the journal.
std::string statehome();
// statehome()/tintora: Tintora's own, for its journals and what the window remembers between runs.
std::string tintorastate();

// $XDG_PICTURES_DIR, else its line in user-dirs.dirs under $XDG_CONFIG_HOME (when absolute, else
// ~/.config), else ~/Pictures.
std::string pictures();

// Makes each missing folder along path with mode (less the umask), the folders there already kept as
// they are. False when one cannot be made, or something other than a folder stands at path or above
// it: error then says "cannot make FOLDER: REASON" of the first folder that failed, and errno is left
// at the reason for a caller that words its own message.
bool makefolders(const std::string& path, mode_t mode, std::string& error);

}  // namespace folders
