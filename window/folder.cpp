// Where the window works: the folder named with --dir, the folder of the picture it was asked to
// open, the current folder, or, started from the desktop's menu in the home folder, a folder of
// its own among the user's pictures.
#include <sys/stat.h>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "host/folders.h"
#include "host/names.h"
#include "window/window.h"

namespace window {

namespace {

std::string real(const std::string& path) {
  std::array<char, 4096> r{};
  return realpath(path.c_str(), r.data()) ? std::string(r.data()) : std::string();
}

}  // namespace

bool workfolder(const std::string& dir, const std::string& picture, std::string& folder, std::string& stem,
                std::string& error) {
  folder = dir;
  if (!picture.empty()) {
    const std::size_t slash = picture.rfind('/');
    const std::string file = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const std::string where = slash == std::string::npos ? "." : slash == 0 ? "/" : picture.substr(0, slash);
    // The program opens the name typed at its F6 prompt.
    if (names::kindof(file) != names::picture) {
      error = picture + ": not a picture; Tintora opens pictures named NAME.pcs";
      return false;
    }
    stem = names::stem(file);
    if (!names::typeable(file)) {
      error = picture + ": Tintora opens only pictures whose name is one to eight letters and digits, then .pcs";
      return false;
    }
    struct stat st;
    if (stat(picture.c_str(), &st) != 0) {
      error = "cannot open " + picture + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      error = "cannot open " + picture + ": not a file";
      return false;
    }
    if (folder.empty()) folder = where;
    else if (real(folder) != real(where)) {
      error = picture + " is not in " + dir + ", the folder Tintora is to work in";
      return false;
    }
    return true;
  }
  if (!folder.empty()) return true;
  // A program started from the desktop's menu starts in the home folder, which is no place for
  // pictures and printer files.
  const char* home = std::getenv("HOME");
  if (!home || !*home || real(".") != real(home)) return true;
  folder = folders::pictures() + "/Tintora";
  return folders::makefolders(folder, 0777, error);
}

}  // namespace window
