// The host's printer sinks (pc/sinks.h): each printer's bytes go, in order, to a file appended to,
// or a device or pipe. Devices and pipes are opened and written without blocking, and one that
// cannot take a byte now reports busy, as a printer does while its buffer is full; a pipe that
// nobody reads is a printer switched off, busy and looked at again at every byte. Bytes are gathered
// in a block and handed on together when the block is full and whenever the program looks at the
// keyboard or waits, so nothing it printed stays behind while it waits for a key. A sink that cannot
// be opened or written at all reports busy with an I/O error, as an off-line printer does.
#include "pc/sinks.h"
#include "pc/listen.h"
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <vector>

namespace pc {

namespace {

constexpr std::size_t BLOCK = 4096;  // bytes gathered before they are handed to the sink

struct sink {
  int fd = -1;
  bool file = false;     // an ordinary file: it takes every byte, so bytes are gathered in blocks
  bool pipe = false;
  bool failed = false;   // could not be opened or written: busy until the sinks are closed
  bool blocked = false;  // a device or pipe that did not take all it was given
  // Bytes taken and not yet in the sink. A pipe makes room only a whole page at a time, however
  // steadily it is read; so that a slowly read pipe takes bytes as steadily as it is read, the
  // printer then takes as many bytes as the reader has taken from the pipe since it was full, and
  // holds them until the pipe has room.
  std::vector<std::uint8_t> held;
  std::size_t room = 0;    // bytes the printer may still hold that way
  std::size_t inpipe = 0;  // bytes in the pipe when last looked, while blocked
  // While not blocked: how many bytes may be gathered before the sink takes them. A pipe is given no
  // more than it has room for, so that a pipe that is not read is found full with nothing held.
  std::size_t limit = 0;
  std::size_t size = 0;  // what a pipe holds when full; 0 when not known
  // A pipe keeps its bytes in pages, and a write that does not fit whole in the page being filled
  // starts a new one, leaving the rest of that page unused; writes end at page edges so that a pipe
  // that is not read fills up to its size. at: bytes in the page being filled, as far as known.
  std::size_t page = 0;
  std::size_t at = 0;
};

std::array<sink, 3> sinks;

// The bytes in a pipe now, as far as the host tells: false for any other sink.
bool queued(const sink& s, std::size_t& bytes) {
  int n = 0;
  if (!s.pipe || s.fd < 0 || ioctl(s.fd, FIONREAD, &n) != 0 || n < 0) return false;
  bytes = static_cast<std::size_t>(n);
  return true;
}

// Sets how many bytes may be gathered, from the room left in a pipe; a pipe with none is blocked.
void measure(sink& s) {
  s.limit = BLOCK;
  std::size_t now = 0;
  if (s.size == 0 || !queued(s, now)) return;
  if (now == 0) s.at = 0;  // an empty pipe has no page: the next write starts one
  if (now < s.size) {
    s.limit = std::min(BLOCK, s.size - now);
    return;
  }
  s.blocked = true;
  s.inpipe = now;
  s.room = 0;
}

bool open(sink& s, const std::string& path) {
  if (s.fd >= 0) return true;
  if (s.failed) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    s.failed = fd >= 0 || errno != ENXIO;  // ENXIO: a pipe with no reader yet
    return false;
  }
  s.fd = fd;
  s.file = S_ISREG(st.st_mode);
  s.pipe = S_ISFIFO(st.st_mode);
  s.blocked = false;
  s.room = 0;
  s.size = 0;
  s.page = s.pipe ? static_cast<std::size_t>(std::max(1L, sysconf(_SC_PAGESIZE))) : 0;
  s.at = 0;
#ifdef F_GETPIPE_SZ
  if (s.pipe) s.size = static_cast<std::size_t>(std::max(0, fcntl(fd, F_GETPIPE_SZ)));
#endif
  measure(s);
  // A reader that goes away leaves a write failing, not the program ended.
  if (!s.file) std::signal(SIGPIPE, SIG_IGN);
  return true;
}

// The pipe is read no more: a printer switched off until a reader comes. What it holds stays.
void unplug(sink& s) {
  ::close(s.fd);
  s.fd = -1;
}

void fail(sink& s) {
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.failed = true;
  s.held.clear();
}

// The room that the reader of a blocked pipe has made since the pipe was last looked at.
void look(sink& s) {
  std::size_t now = 0;
  if (!queued(s, now)) return;
  if (now < s.inpipe) s.room += s.inpipe - now;
  s.inpipe = now;
}

// Hands the sink what it takes of count bytes without waiting: how many, or -1 when it failed.
long give(sink& s, const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0, piece = count;
  bool full = false;
  while (done < count) {
    std::size_t want = std::min(piece, count - done);
    if (s.page > 0) want = std::min(want, s.page - s.at);
    const ssize_t n = ::write(s.fd, bytes + done, want);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      if (s.page > 0) s.at = (s.at + static_cast<std::size_t>(n)) % s.page;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A pipe adds to the page it is filling only what fits there whole: smaller pieces fill it up,
      // as single bytes would.
      if (want > 1) {
        piece = want / 2;
        continue;
      }
      full = true;
      break;
    }
    if (n < 0 && errno == EPIPE) {
      unplug(s);
      break;
    }
    if (done > 0) reportprinted(static_cast<int>(&s - sinks.data()), static_cast<int>(done));
    fail(s);
    return -1;
  }
  if (done > 0) reportprinted(static_cast<int>(&s - sinks.data()), static_cast<int>(done));
  if (full && !s.blocked) {  // from here on, what the reader takes is counted
    s.blocked = true;
    s.inpipe = 0;
    look(s);
    s.room = 0;
  } else if (s.blocked) {
    s.inpipe += done;
  }
  return static_cast<long>(done);
}

// Passes on what the printer holds, as far as the sink takes it now.
void pass(sink& s) {
  if (s.fd < 0 || s.held.empty()) return;
  const long n = give(s, s.held.data(), s.held.size());
  if (n > 0) s.held.erase(s.held.begin(), s.held.begin() + n);
  if (s.held.empty() && s.fd >= 0) {
    s.blocked = false;
    measure(s);
  }
}

// Writes what a file's printer has gathered; a file that takes less than all is full.
void write(sink& s) {
  if (s.held.empty()) return;
  const long n = give(s, s.held.data(), s.held.size());
  if (n >= 0 && static_cast<std::size_t>(n) < s.held.size()) fail(s);
  s.held.clear();
}

// Whether the printer takes a byte now.
bool ready(sink& s, const std::string& path) {
  if (!open(s, path)) return false;
  if (s.file || (!s.blocked && s.held.size() < s.limit)) return true;
  pass(s);
  if (s.fd < 0) return false;
  if (!s.blocked) return true;
  look(s);
  if (s.room > 0) return true;
  if (!s.held.empty()) return false;
  pollfd p{s.fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  if (p.revents & (POLLERR | POLLHUP)) {
    unplug(s);
    return false;
  }
  return (p.revents & POLLOUT) != 0;
}

// Takes the byte: false when the printer cannot take it now.
bool take(sink& s, std::uint8_t byte) {
  if (s.file) {
    s.held.push_back(byte);
    if (s.held.size() >= BLOCK) write(s);
    return !s.failed;
  }
  if (!s.blocked) {
    s.held.push_back(byte);
    if (s.held.size() >= s.limit) pass(s);
    return !s.failed;
  }
  if (s.held.empty()) {
    const long n = give(s, &byte, 1);
    if (n == 1) {
      s.blocked = false;
      measure(s);
      return true;
    }
    if (n < 0) return false;
  }
  if (s.fd < 0 || s.room == 0) return false;
  s.held.push_back(byte);
  s.room--;
  return true;
}

}  // namespace

bool sinkready(int printer, const std::string& path) { return ready(sinks[printer], path); }

bool sinktake(int printer, std::uint8_t byte) { return take(sinks[printer], byte); }

bool sinkfailed(int printer) { return sinks[printer].failed; }

bool sinkopen(int printer) { return sinks[printer].fd >= 0; }

void flushsinks() {
  for (sink& s : sinks)
    if (s.file)
      write(s);
    else
      pass(s);
}

void closesinks() {
  flushsinks();
  // What a pipe's printer still holds goes on while the pipe is being read, and is given up ten
  // seconds after its reader last took anything.
  for (sink& s : sinks) {
    timespec last{};
    clock_gettime(CLOCK_MONOTONIC, &last);
    while (s.fd >= 0 && !s.held.empty()) {
      const std::size_t held = s.held.size(), room = s.room;
      pass(s);
      look(s);
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      if (s.held.size() < held || s.room > room)
        last = now;
      else if (now.tv_sec - last.tv_sec >= 10)
        break;
      if (s.fd < 0) break;
      pollfd p{s.fd, POLLOUT, 0};
      ::poll(&p, 1, 50);
    }
  }
  for (sink& s : sinks) {
    if (s.fd >= 0) ::close(s.fd);
    s = sink();
  }
}

}  // namespace pc
