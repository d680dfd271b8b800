// The user's folders (host/folders.h): the XDG base folders, the pictures folder, and folder making.
#include "host/folders.h"
#include <sys/stat.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace folders {

namespace {

std::string home() {
  const char* h = std::getenv("HOME");
  return h && *h ? h : ".";
}

// A base folder: its variable when that holds an absolute path (a relative one is to be ignored),
// else its default under the home folder.
std::string base(const char* variable, const std::string& fallback) {
  const char* v = std::getenv(variable);
  return v && *v == '/' ? std::string(v) : home() + fallback;
}

}  // namespace

std::string statehome() { return base("XDG_STATE_HOME", "/.local/state"); }

std::string tintorastate() { return statehome() + "/tintora"; }

std::string pictures() {
  if (const char* d = std::getenv("XDG_PICTURES_DIR"); d && *d) return d;
  std::ifstream dirs(base("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
  for (std::string line; std::getline(dirs, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
    std::string v = line.substr(key.size(), line.size() - key.size() - 1);
    if (v.rfind("$HOME", 0) == 0) v = home() + v.substr(5);
    if (!v.empty() && v[0] == '/') return v;
  }
  return home() + "/Pictures";
}

bool makefolders(const std::string& path, mode_t mode, std::string& error) {
  for (std::size_t at = 1;; at++) {
    at = path.find('/', at);
    const std::string part = path.substr(0, at);
    const bool last = at == std::string::npos;
    if (mkdir(part.c_str(), mode) != 0) {
      int reason = errno;
      struct stat st;
      // mkdir fails alike on a folder and on anything else of the name. A file in the way above the
      // last folder fails the next mkdir (ENOTDIR); one at path itself is found by looking.
      if (reason == EEXIST && !last)
        reason = 0;
      else if (reason == EEXIST && stat(part.c_str(), &st) != 0)
        reason = errno;
      else if (reason == EEXIST && S_ISDIR(st.st_mode))
        reason = 0;
      if (reason != 0) {
        error = "cannot make " + part + ": " + std::strerror(reason);
        errno = reason;
        return false;
      }
    }
    if (last) return true;
  }
}

}  // namespace folders
