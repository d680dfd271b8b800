// Whole-or-nothing output files: a temporary of their own, then a rename.
#include "host/outfile.h"
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "pc/newfile.h"

namespace outfile {

bool write(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& fill, std::string& error) {
  std::string temporary;
  const int fd = pc::newfile(path, ".part", temporary);
  std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    // When fdopen fails the descriptor is still ours and the temporary exists, so both have to go.
    if (fd >= 0) {
      ::close(fd);
      std::remove(temporary.c_str());
    }
    return false;
  }
  bool ok = fill(f, error);
  if (!ok && error.empty()) error = "cannot write " + temporary + ": " + std::strerror(errno);
  // Closing flushes what stdio still buffers, so a full disk may show only here. The file is
  // closed after a failed fill too, but then the first reason stands.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = "cannot write " + temporary + ": " + std::strerror(errno);
  }
  // The rename replaces an existing file at path, which stays untouched until this point.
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
