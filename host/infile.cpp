// Reading an input file whole or a line at a time, with the checks every host-side program wants of it.
#include "host/infile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace infile {

namespace {

// Opens path and hands what it reads to take a buffer at a time, until the end, an error, or take
// returning false (which stops with error left as it is).
bool stream(const std::string& path, std::size_t limit, const std::function<bool(std::string_view)>& take,
            std::string& error) {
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
  std::array<char, 65536> buffer;
  std::size_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (total > limit) return fail("is longer than " + std::to_string(limit) + " bytes");
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return fail("");
  }
  if (!standard) ::close(fd);
  return true;
}

}  // namespace

bool read(const std::string& path, std::size_t limit, std::string& bytes, std::string& error) {
  bytes.clear();
  return stream(path, limit, [&](std::string_view part) {
    bytes.append(part);
    return true;
  }, error);
}

bool lines(const std::string& path, std::size_t limit, const std::function<bool(std::string_view)>& each,
           std::string& error) {
  error.clear();
  std::string pending;  // the start of a line the last buffer ended in
  const bool ok = stream(path, limit, [&](std::string_view part) {
    for (;;) {
      const std::size_t end = part.find('\n');
      if (end == std::string_view::npos) break;
      bool going;
      if (pending.empty()) {
        going = each(part.substr(0, end + 1));
      } else {
        pending.append(part.substr(0, end + 1));
        going = each(pending);
        pending.clear();
      }
      if (!going) return false;
      part.remove_prefix(end + 1);
    }
    pending.append(part);
    return true;
  }, error);
  return ok && (pending.empty() || each(pending));
}

}  // namespace infile
