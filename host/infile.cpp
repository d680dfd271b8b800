// Reading an input file whole, with the checks every host-side program wants of it.
#include "host/infile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace infile {

bool read(const std::string& path, std::size_t limit, std::string& bytes, std::string& error) {
  const bool standard = path == "-";
  const int fd = standard ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  auto fail = [&](const std::string& why) {
    if (!standard) ::close(fd);
    error = why;
    return false;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return fail("is a device, not a file");
  bytes.clear();
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > limit)
      return fail("is longer than " + std::to_string(limit) + " bytes");
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  if (!standard) ::close(fd);
  return true;
}

}  // namespace infile
