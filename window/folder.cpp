// Where the window works: the folder named with --dir, the folder of the picture it was asked to
// open, the current folder, or, started from the desktop's menu in the home folder, a folder of
// its own among the user's pictures.
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <strings.h>
#include "window/window.h"

namespace window {

namespace {

std::string real(const std::string& path) {
  std::array<char, 4096> r{};
  return realpath(path.c_str(), r.data()) ? std::string(r.data()) : std::string();
}

// $XDG_PICTURES_DIR, else its line in user-dirs.dirs, else ~/Pictures.
std::string picturesfolder(const std::string& home) {
  if (const char* d = std::getenv("XDG_PICTURES_DIR"); d && *d) return d;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::ifstream dirs((config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return home + "/Pictures";
}

bool makefolder(const std::string& path, std::string& error) {
  for (std::size_t at = 1;; at++) {
    at = path.find('/', at);
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      error = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (at == std::string::npos) return true;
  }
}

}  // namespace

bool workfolder(const std::string& dir, const std::string& picture, std::string& folder, std::string& stem,
                std::string& error) {
  folder = dir;
  if (!picture.empty()) {
    const std::size_t slash = picture.rfind('/');
    const std::string file = slash == std::string::npos ? picture : picture.substr(slash + 1);
    const std::string where = slash == std::string::npos ? "." : slash == 0 ? "/" : picture.substr(0, slash);
    const std::size_t dot = file.size() >= 4 ? file.size() - 4 : 0;
    stem = file.substr(0, dot);
    // The program opens the name typed at its F6 prompt, letters and digits cut after eight, with .pcs.
    bool typeable = !stem.empty() && stem.size() <= 8;
    for (char c : stem) typeable = typeable && std::isalnum(static_cast<unsigned char>(c));
    if (file.size() < 4 || strcasecmp(file.c_str() + dot, ".pcs") != 0) {
      error = picture + ": not a picture; Tintora opens pictures named NAME.pcs";
      return false;
    }
    if (!typeable) {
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
  folder = picturesfolder(home) + "/Tintora";
  return makefolder(folder, error);
}

}  // namespace window
