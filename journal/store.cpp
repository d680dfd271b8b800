// The journals in the desktop's state folder: each session writes its own file and holds a lock on
// it; a thread of its own makes each write durable, so the program never waits for the disk.
#include "journal/store.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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

}  // namespace

bool open(std::string& error) {
  folder = folders::tintorastate();
  std::string why;
  if (!folders::makefolders(folder, 0700, why)) {
    error = "cannot make the journal folder " + folder + ": " + std::strerror(errno) + "; the session goes on without a journal";
    return false;
  }
  const std::string base = folder + "/session-" + stamp(std::time(nullptr)) + "-" + std::to_string(getpid());
  for (int n = 0; n < 100 && ownfd < 0; n++) {
    ownpath = base + (n ? "-" + std::to_string(n) : "") + ".journal";
    ownfd = ::open(ownpath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (ownfd < 0 && errno != EEXIST) break;
  }
  if (ownfd < 0) {
    error = "cannot write a journal in " + folder + ": " + std::strerror(errno) + "; the session goes on without a journal";
    ownpath.clear();
    return false;
  }
  flock(ownfd, LOCK_EX | LOCK_NB);  // a journal still locked belongs to a window that is still open
  syncfd = ownfd;
  std::thread(syncer).detach();
  return true;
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
  return infile::read(name, JOURNALLIMIT, text, error);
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
