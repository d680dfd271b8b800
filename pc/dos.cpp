// Case-blind file name lookup in the current directory, as a FAT file system does it.
#include "pc/dos.h"
#include "pc/machine.h"
#include <dirent.h>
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

bool printerfile(const char* name, char* found, std::size_t size) {
  for (const std::string& dir : printerdirs) {
    std::snprintf(found, size, "%s/%s", dir.c_str(), name);
    if (std::FILE* f = std::fopen(found, "r")) {
      std::fclose(f);
      return true;
    }
  }
  return false;
}

}  // namespace pc
