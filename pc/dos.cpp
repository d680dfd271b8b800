// The DOS file services over the host's current directory, or over a disk in memory. A file being
// written is kept in memory and given to the host in one write when it is closed, into a new file
// of its own beside the old one that is renamed over it only once every byte is there.
#include "pc/dos.h"
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include "pc/casefold.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/newfile.h"

namespace pc {

std::vector<std::string> printerdirs;
drive disk = drive::host;
std::map<std::string, std::vector<std::uint8_t>> memoryfiles;

namespace {

constexpr int FIRSTHANDLE = 5;  // DOS gives handles 0-4 to the console, the aux port and the printer

struct openfile {
  bool used = false;
  bool writing = false;
  bool given = false;                // a journal's handle, with no file behind it (see givenhandle)
  int fd = -1;                       // host disk
  std::string name;                  // memory disk: the file read; both: the file a write replaces
  std::string temporary;             // host disk: the new file until it is complete
  std::size_t at = 0;                // memory disk: read position
  std::vector<std::uint8_t> staged;  // everything written, given to the disk at close
};

std::array<openfile, 8> files;

// The name of the existing file that matches name without regard to case, or name itself when none
// does. A file of exactly that name is taken at once: only a miss lists the directory.
// The names of the current directory by their lower-case form, each the first of that form in
// directory order, as the listing stood when the directory had this identity and modification time.
// The program's own saves keep it right, so saving new names into a folder of many files costs a
// stat each, not a listing; any other change to the directory shows in its time and brings a new one.
struct listing {
  bool valid = false;
  dev_t dev = 0;
  ino_t ino = 0;
  timespec mtime{};
  std::unordered_map<std::string, std::string> names;
};
listing folder;

bool current(const struct stat& st) {
  return folder.valid && st.st_dev == folder.dev && st.st_ino == folder.ino &&
         st.st_mtim.tv_sec == folder.mtime.tv_sec && st.st_mtim.tv_nsec == folder.mtime.tv_nsec;
}

void stamp(const struct stat& st) {
  folder.valid = true;
  folder.dev = st.st_dev;
  folder.ino = st.st_ino;
  folder.mtime = st.st_mtim;
}

// The name of the existing file that matches name without regard to case, or name itself when none
// does. A file of exactly that name is taken at once: only a miss looks in the listing.
std::string lookup(const std::string& name) {
  if (disk == drive::memory) {
    if (memoryfiles.count(name)) return name;
    for (const auto& f : memoryfiles)
      if (strcasecmp(f.first.c_str(), name.c_str()) == 0) return f.first;
    return name;
  }
  struct stat st;
  if (lstat(name.c_str(), &st) == 0) return name;
  if (stat(".", &st) != 0) return name;
  if (!current(st)) {
    folder.valid = false;
    folder.names.clear();
    DIR* dir = opendir(".");
    if (!dir) return name;
    while (const dirent* e = readdir(dir)) folder.names.emplace(lower(e->d_name), e->d_name);
    closedir(dir);
    stamp(st);
  }
  const auto it = folder.names.find(lower(name));
  return it == folder.names.end() ? name : it->second;
}

// After the program's own save renamed a file into place: the listing, if it is in use, takes the
// name and the directory's new time.
void saved(const std::string& name) {
  struct stat st;
  if (!folder.valid) return;
  if (stat(".", &st) != 0 || st.st_dev != folder.dev || st.st_ino != folder.ino) {
    folder.valid = false;
    return;
  }
  folder.names.emplace(lower(name), name);
  stamp(st);
}

int freehandle() {
  for (int i = 0; i < static_cast<int>(files.size()); i++)
    if (!files[i].used) return i;
  return -1;
}

// A journal's handle is none of the disk's: should the journal end while it is open, the program's
// live reads and writes on it fail as on any handle that was never opened.
openfile* handlefile(int handle, bool given = false) {
  const int i = handle - FIRSTHANDLE;
  if (i < 0 || i >= static_cast<int>(files.size()) || !files[i].used || files[i].given != given) return nullptr;
  return &files[i];
}

// Opens an ordinary file of the host for reading: never a directory, and never a pipe or device,
// which could keep the read waiting (the open itself does not wait, and the file is tested after it
// is open, so it cannot change in between).
int hostopen(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES || errno == EPERM ? -DOS_DENIED : -DOS_NOTFOUND;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -DOS_NOTFOUND;
  }
  return fd;
}

int take(int slot, openfile f) {
  f.used = true;
  files[slot] = std::move(f);
  return FIRSTHANDLE + slot;
}

// The new contents' own file beside name (see newfile). It takes the old file's permissions, which
// it is to keep, but always lets its owner read it: the program must be able to read back what it
// saved.
int freshfile(const std::string& name, std::string& temporary) {
  struct stat old;
  const bool replacing = lstat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const int fd = newfile(name, ".new", temporary);
  if (fd < 0) {
    temporary.clear();
    return -1;
  }
  if (replacing) fchmod(fd, (old.st_mode & 0777) | S_IRUSR);
  return fd;
}

bool writeall(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file a save is about to replace stays beside it as NAME.bak, one generation, as DOS programs
// kept their backups: a save over the wrong name costs nothing that cannot be had back. A hard link
// where the disk has them (no bytes copied, the old permissions kept), else a copy. The old backup
// is replaced only once the new one is whole; a backup that cannot be made costs the save nothing.
void keepold(const std::string& name) {
  struct stat st;
  if (lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string bak = lookup(name + ".bak");
  std::string made;
  int fd = newfile(bak, ".new", made);
  if (fd < 0) return;
  ::close(fd);
  ::unlink(made.c_str());
  bool ok = ::link(name.c_str(), made.c_str()) == 0;
  if (!ok && (fd = newfile(bak, ".new", made)) >= 0) {
    fchmod(fd, st.st_mode & 0777);
    std::vector<std::uint8_t> bytes;
    const int in = hostopen(name);
    ok = in >= 0;
    std::array<std::uint8_t, 65536> block{};
    for (ssize_t n = 1; ok && n > 0;) {
      n = ::read(in, block.data(), block.size());
      if (n < 0 && errno == EINTR) n = 1;
      else if (n < 0) ok = false;
      else bytes.insert(bytes.end(), block.begin(), block.begin() + n);
    }
    if (in >= 0) ::close(in);
    ok = ok && writeall(fd, bytes);
    if (::close(fd) != 0) ok = false;
  }
  if (ok && std::rename(made.c_str(), bak.c_str()) == 0) saved(bak);
  else ::unlink(made.c_str());
}

// The listeners hear of a file the program closed, whether the disk or the journal answered.
void told(const openfile& closed) {
  if (!closed.name.empty()) reportclosed(closed.name.c_str(), closed.writing);
}

}  // namespace

// The services themselves; the functions of pc/dos.h put the journal in front of them.
namespace {

int diskopen(const char* name) {
  const int slot = freehandle();
  if (slot < 0) return -DOS_NOHANDLES;
  openfile f;
  f.name = lookup(name);
  if (disk == drive::memory) {
    if (!memoryfiles.count(f.name)) return -DOS_NOTFOUND;
  } else {
    f.fd = hostopen(f.name);
    if (f.fd < 0) return f.fd;
  }
  return take(slot, std::move(f));
}

int diskcreate(const char* name) {
  const int slot = freehandle();
  if (slot < 0) return -DOS_NOHANDLES;
  openfile f;
  f.writing = true;
  f.name = lookup(name);
  if (disk == drive::host) {
    // No file replaces a folder, and none a read-only file: DOS refuses to create over one, and a
    // file that no one may write is as near to one as the host has.
    struct stat st;
    if (lstat(f.name.c_str(), &st) == 0 &&
        (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && (access(f.name.c_str(), W_OK) != 0 ||
                                                        !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))))))
      return -DOS_DENIED;
    f.fd = freshfile(f.name, f.temporary);
    if (f.fd < 0) return -DOS_DENIED;
  }
  return take(slot, std::move(f));
}

int diskread(int handle, std::uint8_t* buffer, int count) {
  openfile* f = handlefile(handle);
  if (!f || f->writing || count < 0) return -DOS_BADHANDLE;
  if (disk == drive::memory) {
    const auto it = memoryfiles.find(f->name);
    if (it == memoryfiles.end()) return -DOS_READFAULT;
    const std::size_t left = it->second.size() > f->at ? it->second.size() - f->at : 0;
    const std::size_t n = left < static_cast<std::size_t>(count) ? left : static_cast<std::size_t>(count);
    if (n) std::memcpy(buffer, it->second.data() + f->at, n);
    f->at += n;
    return static_cast<int>(n);
  }
  int done = 0;
  while (done < count) {
    const ssize_t n = ::read(f->fd, buffer + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done ? done : -DOS_READFAULT;
    if (n == 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

int diskwrite(int handle, const std::uint8_t* buffer, int count) {
  openfile* f = handlefile(handle);
  if (!f || !f->writing || count < 0) return -DOS_BADHANDLE;
  f->staged.insert(f->staged.end(), buffer, buffer + count);
  return count;
}

int diskclose(int handle) {
  openfile* f = handlefile(handle);
  if (!f) return -DOS_BADHANDLE;
  int result = 0;
  if (disk == drive::memory) {
    if (f->writing) {
      const auto old = memoryfiles.find(f->name);
      if (old != memoryfiles.end()) memoryfiles[lookup(f->name + ".bak")] = old->second;
      memoryfiles[f->name] = std::move(f->staged);
    }
  } else if (!f->writing) {
    ::close(f->fd);
  } else {
    bool ok = writeall(f->fd, f->staged);
    if (::close(f->fd) != 0) ok = false;
    if (ok) keepold(f->name);
    if (ok && std::rename(f->temporary.c_str(), f->name.c_str()) != 0) ok = false;
    if (ok) saved(f->name);
    if (!ok) {
      ::unlink(f->temporary.c_str());
      result = -DOS_WRITEFAULT;
    }
  }
  const openfile closed = std::move(*f);
  *f = openfile();
  if (result == 0) told(closed);
  return result;
}

int diskprinteropen(const char* name) {
  if (disk == drive::memory) return -DOS_NOTFOUND;
  const int slot = freehandle();
  if (slot < 0) return -DOS_NOHANDLES;
  for (const std::string& dir : printerdirs) {
    openfile f;
    f.fd = hostopen(dir + "/" + name);
    if (f.fd >= 0) return take(slot, std::move(f));
  }
  return -DOS_NOTFOUND;
}

}  // namespace

namespace {

// Each answer comes from the journal of a session being run again, or from the disk, and is told to
// the listeners.
int answered(service s, int result, const std::uint8_t* bytes = nullptr, int count = 0) {
  reportanswer(s, result, bytes, count);
  return result;
}

bool given(service s, int& result, std::uint8_t* bytes = nullptr, int count = 0) {
  const source* rerun = standin();
  return rerun && rerun->answer(s, result, bytes, count);
}

// A session run again opens nothing, but the front end still hears of each file closed: a handle
// the journal gives out takes its slot with the file's name and no host file behind it.
int givenhandle(int handle, const char* name, bool writing) {
  const int i = handle - FIRSTHANDLE;
  if (i < 0 || i >= static_cast<int>(files.size())) return handle;
  files[i] = openfile();
  files[i].used = true;
  files[i].given = true;
  files[i].writing = writing;
  files[i].name = lookup(name);
  return handle;
}

}  // namespace

int dosopen(const char* name) {
  int r;
  return given(service::open, r) ? givenhandle(r, name, false) : answered(service::open, diskopen(name));
}

int doscreate(const char* name) {
  int r;
  if (given(service::create, r)) return givenhandle(r, name, true);
  r = diskcreate(name);
  return answered(service::create, r, reinterpret_cast<const std::uint8_t*>(name), static_cast<int>(std::strlen(name)));
}

int dosread(int handle, std::uint8_t* buffer, int count) {
  int r;
  if (given(service::read, r, buffer, count)) return r;
  r = diskread(handle, buffer, count);
  return answered(service::read, r, buffer, r > 0 ? r : 0);
}

int doswrite(int handle, const std::uint8_t* buffer, int count) {
  int r;
  return given(service::write, r) ? r : answered(service::write, diskwrite(handle, buffer, count));
}

int dosclose(int handle) {
  int r;
  if (!given(service::close, r)) {
    // A journal that ended between a save's writes and its close gave out this handle: nothing of
    // the save reached the disk, and the old file stays, so the save fails as a full disk would.
    if (openfile* f = handlefile(handle, true)) {
      r = f->writing ? -DOS_WRITEFAULT : 0;
      *f = openfile();
      return answered(service::close, r);
    }
    return answered(service::close, diskclose(handle));
  }
  openfile* f = handlefile(handle, true);
  if (f && r == 0) told(*f);
  if (f) *f = openfile();
  return r;
}

int printeropen(const char* name) {
  int r;
  return given(service::printeropen, r) ? r : answered(service::printeropen, diskprinteropen(name));
}

void closefiles() {
  for (std::size_t i = 0; i < files.size(); i++)
    if (files[i].used) {
      if (files[i].writing) files[i].staged.clear();  // nothing half-written replaces a file
      if (files[i].fd >= 0) ::close(files[i].fd);
      if (!files[i].temporary.empty()) ::unlink(files[i].temporary.c_str());
      files[i] = openfile();
    }
}

}  // namespace pc
