// Recording: the keys the program reads, as a script for tintora-replay. The program clock moves only
// while the program pauses or idles, so a wait:MS before a key, where the clock moved since the key
// before it, and polls:N, where N kbhit calls found no key before it (a printer dump polls between its
// bands with the clock standing still), hand every key to the keyboard call that read it live. Keys
// the program reads again while a session runs again on its journal are not new, and not written;
// the Undo or Redo that started the run again is. The keys that ended the program, when the front end
// takes that end back, go from the file again.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "host/record.h"
#include "journal/journal.h"
#include "journal/text.h"
#include "pc/frontend.h"
#include "pc/machine.h"

namespace record {

namespace {

int out = -1;
std::string where;        // the file's name, for messages
bool half = false;        // the 0 of an extended key has been read, its scan code not yet
std::uint64_t last = 0;   // program clock at the previous key
int empties = 0;          // kbhit calls since the previous key that found none
std::size_t bytes = 0;    // written so far

// As it was before the first key read live since the program's last rest, for taking back an end.
struct before {
  bool live = false;
  std::size_t bytes = 0;
  std::uint64_t last = 0;
  int empties = 0;
} firstkey;
bool fresh = false;  // no key read since the last rest

// One write per key: whatever ends the session, the file holds every key read before it, whole. A
// file that stops taking them is said once, and the session goes on.
void put(const std::string& line) {
  std::size_t done = 0;
  while (out >= 0 && done < line.size()) {
    const ssize_t n = ::write(out, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = std::strerror(n < 0 ? errno : ENOSPC);
      ::close(out);
      out = -1;
      if (trouble) trouble("cannot write " + where + ": " + why + "; the session goes on without it");
      return;
    }
    done += static_cast<std::size_t>(n);
  }
  bytes += done;
}

void heardkey(std::uint8_t code) {
  if (pc::rerunning()) return;
  if (fresh) {
    fresh = false;
    firstkey = {true, bytes, last, empties};
  }
  if (code == 0 && !half) {
    half = true;
    return;
  }
  const std::uint8_t codes[2] = {half ? std::uint8_t{0} : code, code};
  const int n = half ? 2 : 1;
  half = false;
  put(text::keyline(codes, n, pc::clock - last, empties));
  last = pc::clock;
  empties = 0;
}

void heardempty() {
  if (!pc::rerunning()) empties++;
}

void turned(bool redo) {
  last = pc::clock;
  empties = 0;
  half = false;
  put(redo ? "Redo\n" : "Undo\n");
}

// The run again that takes an end back passes that rest again, and must not forget the key after it.
void heardrest(bool, bool) {
  fresh = true;
  if (!pc::rerunning()) firstkey.live = false;
}

// The program's end was taken back: the file as it was before the keys that ended it. A file that
// cannot be cut (a pipe) stops there, as it would replay to that end.
void back() {
  if (out < 0 || !firstkey.live) return;
  const off_t at = static_cast<off_t>(firstkey.bytes);
  if (ftruncate(out, at) != 0 || lseek(out, at, SEEK_SET) < 0) {
    const std::string why = std::strerror(errno);
    ::close(out);
    out = -1;
    if (trouble) trouble("cannot take the keys that ended the program back out of " + where + ": " + why + "; the recording stops there");
    return;
  }
  bytes = firstkey.bytes;
  last = firstkey.last;
  empties = firstkey.empties;
  half = false;
}

const pc::listener ears = [] {
  pc::listener l;
  l.key = heardkey;
  l.empty = heardempty;
  l.rest = heardrest;
  return l;
}();

const journal::watcher eyes = [] {
  journal::watcher w;
  w.turned = turned;
  w.back = back;
  return w;
}();

}  // namespace

void (*trouble)(const std::string& text) = nullptr;

bool start(const std::string& path, const std::string& heading, std::string& error) {
  out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  where = path;
  last = pc::clock;
  bytes = 0;
  put("# " + heading + "\n");
  pc::listen(ears);
  journal::watch(eyes);
  return true;
}

void stop() {
  pc::unlisten(ears);
  if (out >= 0) ::close(out);
  out = -1;
}

}  // namespace record
