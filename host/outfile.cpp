// Whole-or-nothing output files: a temporary of their own, then a rename; a device or a pipe is
// written straight into, as nothing could be renamed over it without replacing it.
#include "host/outfile.h"
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "pc/newfile.h"

namespace outfile {

namespace {

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N name, or -1: written
// through it, the output goes on where the program's own output stands, as a shell's would, rather
// than over the start of a file that is open there.
int descriptor(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* dir : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string d = dir;
    if (path.rfind(d, 0) != 0 || path.size() == d.size() || path.size() > d.size() + 6) continue;
    int n = 0;
    for (std::size_t i = d.size(); i < path.size(); i++) {
      if (path[i] < '0' || path[i] > '9') return -1;
      n = n * 10 + (path[i] - '0');
    }
    return n;
  }
  return -1;
}

}  // namespace

bool direct(const std::string& path) {
  struct stat st;
  const bool system = path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (system || !S_ISREG(st.st_mode));
}

std::FILE* opendirect(const std::string& path, std::string& error) {
  const int fd = descriptor(path);
  const int own = fd >= 0 ? ::dup(fd) : -1;
  std::FILE* f = own >= 0 ? fdopen(own, "wb") : fd >= 0 ? nullptr : std::fopen(path.c_str(), "wb");
  if (!f) error = "cannot write " + path + ": " + std::strerror(errno);
  return f;
}

bool write(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& fill, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  // /dev/stdout and its kind name whatever the output is open on, often an ordinary file: renaming
  // over the name would replace the system's link itself.
  if (direct(path)) {
    std::FILE* f = opendirect(path, error);
    if (!f) return false;
    bool ok = fill(f, error);
    if (std::fclose(f) != 0) ok = false;
    if (!ok && error.empty()) error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
  }
  std::string temporary;
  const int fd = pc::newfile(path, ".part", temporary);
  std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    if (fd >= 0) {
      ::close(fd);
      std::remove(temporary.c_str());
    }
    return false;
  }
  bool ok = fill(f, error);
  if (!ok && error.empty()) error = "cannot write " + temporary + ": " + std::strerror(errno);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = "cannot write " + temporary + ": " + std::strerror(errno);
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = "cannot create " + path + ": " + std::strerror(errno);
  }
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

bool write(const std::string& path, const std::string& bytes, std::string& error) {
  // A short write leaves the reason empty, and the other overload fills it in from errno.
  return write(path, [&](std::FILE* f, std::string&) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); },
               error);
}

}  // namespace outfile
