// Case-blind file name lookup in the current directory, as a FAT file system does it.
#include "pc/dos.h"
#include "pc/machine.h"
#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
#include <cstdio>
#include <cstring>

namespace pc {

std::vector<std::string> printerdirs;

void dosname(const char* name, char* found, std::size_t size) {
  std::snprintf(found, size, "%s", name);
  DIR* dir = opendir(".");
  if (!dir) return;
  bool exact = false;
  while (const dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, name) == 0) exact = true;
    if (!exact && strcasecmp(e->d_name, name) == 0 && std::strlen(e->d_name) < size)
      std::snprintf(found, size, "%s", e->d_name);
  }
  if (exact) std::snprintf(found, size, "%s", name);
  closedir(dir);
}

namespace {

std::FILE* openfile(const char* path, const char* mode) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return std::fopen(path, mode);
}

}  // namespace

std::FILE* dosopen(const char* name, const char* mode) {
  char found[256];
  dosname(name, found, sizeof found);
  return openfile(found, mode);
}

std::FILE* printeropen(const char* name) {
  for (const std::string& dir : printerdirs)
    if (std::FILE* f = openfile((dir + "/" + name).c_str(), "r")) return f;
  return nullptr;
}

}  // namespace pc
