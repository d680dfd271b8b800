// The journals in the desktop's state folder: each session writes its own file and holds a lock on
// it; a thread of its own makes each write durable, so the program never waits for the disk.
#include "journal/store.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include "host/folders.h"
#include "host/infile.h"

namespace store {

namespace {

constexpr std::size_t JOURNALLIMIT = std::size_t(1) << 31;  // bytes of a journal read at most

std::string folder;   // where the journals are, once known
std::string ownpath;  // this session's journal
int ownfd = -1;

// The journal goes to the disk after every key, so a power cut loses at most the last one.
// Never destroyed: the thread still waits on them while the program ends.
std::mutex& syncing = *new std::mutex;
std::condition_variable& wake = *new std::condition_variable;
bool due = false;
int syncfd = -1;

void syncer() {
  std::unique_lock<std::mutex> lock(syncing);
  for (;;) {
    wake.wait(lock, [] { return due; });
    due = false;
    const int fd = syncfd;
    lock.unlock();
    if (fd >= 0) fdatasync(fd);
    lock.lock();
  }
}

void sync() {
  {
    const std::lock_guard<std::mutex> lock(syncing);
    due = true;
  }
  wake.notify_one();
}

// This session's journal: a name of its own, for a session started now by this process.
std::string newname(int n) {
  return folder + "/session-" + stamp(std::time(nullptr)) + "-" + std::to_string(getpid()) + (n ? "-" + std::to_string(n) : "") +
         ".journal";
}

void hold(int fd, const std::string& path) {
  ownfd = fd;
  ownpath = path;
  syncfd = ownfd;
  std::thread(syncer).detach();
}

}  // namespace

bool open(std::string& error) {
  folder = folders::tintorastate();
  std::string why;
  if (!folders::makefolders(folder, 0700, why)) {
    error = "cannot make the journal folder " + folder + ": " + std::strerror(errno) + "; the session goes on without a journal";
    return false;
  }
  int fd = -1;
  std::string path;
  for (int n = 0; n < 100 && fd < 0; n++) {
    path = newname(n);
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = "cannot write a journal in " + folder + ": " + std::strerror(errno) + "; the session goes on without a journal";
    return false;
  }
  flock(fd, LOCK_EX | LOCK_NB);  // a journal still locked belongs to a window that is still open
  hold(fd, path);
  return true;
}

bool adopt(const std::string& name, std::size_t keep, std::string& error) {
  folder = folders::tintorastate();
  const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
  struct stat st{};
  // Held at once, so that no other window brings the same session back.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      static_cast<std::size_t>(st.st_size) < keep || ftruncate(fd, static_cast<off_t>(keep)) != 0 ||
      lseek(fd, 0, SEEK_END) < 0) {
    error = "cannot go on with the journal " + name + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  // Under a name of this session's, never over another journal.
  for (int n = 0; n < 100; n++) {
    const std::string path = newname(n);
    if (::link(name.c_str(), path.c_str()) == 0) {
      ::unlink(name.c_str());
      hold(fd, path);
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = "cannot go on with the journal " + name + ": " + std::strerror(errno);
  ::close(fd);
  return false;
}

bool append(const std::string& text, std::string& error) {
  if (ownfd < 0) return true;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(ownfd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + ownpath + ": " + std::strerror(n < 0 ? errno : ENOSPC) + "; the session goes on without it";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  sync();
  return true;
}

bool cut(std::size_t size, std::string& error) {
  if (ownfd < 0) return true;
  if (ftruncate(ownfd, static_cast<off_t>(size)) != 0 || lseek(ownfd, static_cast<off_t>(size), SEEK_SET) < 0) {
    error = "cannot cut " + ownpath + " back: " + std::strerror(errno) + "; the session goes on without it";
    return false;
  }
  sync();
  return true;
}

void finish() {
  if (ownfd < 0) return;
  {
    const std::lock_guard<std::mutex> lock(syncing);
    syncfd = -1;
  }
  ::unlink(ownpath.c_str());
  ::close(ownfd);
  ownfd = -1;
  // Nothing of the session stays: a later one looks for the state folder afresh.
  ownpath.clear();
  folder.clear();
}

std::string newest() {
  const std::string dir = folder.empty() ? folders::tintorastate() : folder;
  std::string found;
  timespec when{};
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.rfind("session-", 0) != 0 || name.size() < 16 || name.substr(name.size() - 8) != ".journal") continue;
    const std::string path = dir + "/" + name;
    if (path == ownpath) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st{};
    const bool free = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    const timespec& m = st.st_mtim;
    if (!free || (!found.empty() && (m.tv_sec < when.tv_sec || (m.tv_sec == when.tv_sec && m.tv_nsec < when.tv_nsec))))
      continue;
    when = m;
    found = path;
  }
  closedir(d);
  return found;
}

bool read(const std::string& name, std::string& text, std::string& error) {
  if (infile::read(name, JOURNALLIMIT, text, error)) return true;
  error = "the journal " + name + " cannot be brought back: it " + (error.rfind("is longer", 0) == 0 ? error : "cannot be read (" + error + ")");
  return false;
}

bool tail(const std::string& name, std::size_t bytes, std::string& text, std::size_t& size, std::string& error) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  struct stat st{};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "cannot read " + name + ": " + std::strerror(fd < 0 ? errno : EINVAL);
    if (fd >= 0) ::close(fd);
    return false;
  }
  size = static_cast<std::size_t>(st.st_size);
  const std::size_t n = std::min(bytes, size);
  text.assign(n, '\0');
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, text.data() + done, n - done, static_cast<off_t>(size - n + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text.resize(done);
  return true;
}

void remove(const std::string& name) { ::unlink(name.c_str()); }

std::string setaside(const std::string& name) {
  const std::string dir = name.substr(0, name.rfind('/') + 1);
  const std::string base = dir + "recovered-" + stamp(std::time(nullptr));
  for (int n = 0; n < 100; n++) {
    const std::string kept = base + (n ? "-" + std::to_string(n) : "") + ".script";
    // A hard link never replaces a file of that name, as a rename would.
    if (::link(name.c_str(), kept.c_str()) == 0) {
      ::unlink(name.c_str());
      return kept;
    }
    if (errno != EEXIST) break;
  }
  return "";
}

}  // namespace store
