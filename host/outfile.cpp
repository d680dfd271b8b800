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

// /dev/stdout, a terminal, a pipe: the output goes into it as it is made.
bool intodevice(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& fill, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = fill(f, error);
  if (std::fclose(f) != 0) ok = false;
  if (!ok && error.empty()) error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

}  // namespace

bool write(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& fill, std::string& error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = "cannot write " + path + ": it is a folder";
    return false;
  }
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return intodevice(path, fill, error);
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
  return write(path, [&](std::FILE* f, std::string&) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); },
               error);
}

}  // namespace outfile
