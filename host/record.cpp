// Recording: the keys the program reads, as a script for tintora-replay. The program clock moves only
// while the program pauses or idles, so a wait:MS before a key, where the clock moved since the key
// before it, and polls:N, where N kbhit calls found no key before it (a printer dump polls between its
// bands with the clock standing still), hand every key to the keyboard call that read it live.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>
#include "host/record.h"
#include "host/script.h"
#include "pc/machine.h"

namespace record {

namespace {

int out = -1;
std::string where;        // the file's name, for messages
bool half = false;        // the 0 of an extended key has been read, its scan code not yet
std::uint64_t last = 0;   // program clock at the previous key
int empties = 0;          // kbhit calls since the previous key that found none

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
}

void tap(std::uint8_t code) {
  if (code == 0 && !half) {
    half = true;
    return;
  }
  std::vector<std::uint8_t> codes = {code};
  if (half) codes = {0, code};
  half = false;
  std::string line;
  if (pc::clock != last) line = "wait:" + std::to_string(pc::clock - last) + "\n";
  last = pc::clock;
  if (empties) line += "polls:" + std::to_string(empties) + " ";
  empties = 0;
  put(line + script::token(codes) + "\n");
}

void empty() { empties++; }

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
  put("# " + heading + "\n");
  pc::keytap = tap;
  pc::emptytap = empty;
  return true;
}

void write(const std::string& token) {
  last = pc::clock;
  empties = 0;
  put(token + "\n");
}

}  // namespace record
