// Temporaries beside the file they replace, under names of their own: whatever lies at a name a
// temporary might have had (a link to somewhere else, a user's own file) is never written through
// or replaced.
#include "pc/newfile.h"
#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace pc {

int newfile(const std::string& path, const char* tag, std::string& made) {
  static unsigned serial = 0;
  for (int tries = 0; tries < 100; tries++) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const unsigned mix = static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(now.tv_nsec) ^ ++serial * 40503u;
    std::array<char, 16> suffix{};
    std::snprintf(suffix.data(), suffix.size(), "-%08x", mix);
    made = path + tag + suffix.data();
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace pc
