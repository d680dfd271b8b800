// The start of both front ends: options to machine state.
#include "host/startup.h"
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>
#include "host/spool.h"
#include "pc/machine.h"

namespace startup {

std::vector<options::option> printeroptions(const std::string& where) {
  std::vector<options::option> out;
  for (int i = 1; i <= 3; i++) {
    const std::string n = std::to_string(i);
    out.push_back({"lpt" + n, "FILE", "where printer " + n + " sends its bytes (default: lpt" + n + ".prn in " + where +
                                          "); cups or cups:QUEUE prints each printout on the system's default printer or QUEUE"});
  }
  return out;
}

// The order matters: here and the printer paths are settled in the starting directory, before
// chdir moves the process to the --dir folder.
bool machine(const options::parsed& o, const char* argv0, std::string& here, std::string& error) {
  std::array<char, 4096> cwd{};
  if (!getcwd(cwd.data(), cwd.size())) {
    error = "cannot tell the current directory";
    return false;
  }
  here = cwd.data();
  pc::reset();
  for (int i = 0; i < 3; i++) {
    const std::string v = o.value("lpt" + std::to_string(i + 1));
    std::string queue;
    // A relative file is tied to the starting directory: out.prn given in /work becomes
    // /work/out.prn. Absolute paths and the names of the system's printers stay as given, and a
    // missing option leaves the path as it is.
    if (!v.empty()) pc::lptpath[i] = v[0] == '/' || spool::named(v, queue) ? v : here + "/" + v;
  }
  options::printerfolders(argv0);
  const std::string dir = o.value("dir");
  // By now here and the printer paths are set, even when this fails.
  if (!dir.empty() && chdir(dir.c_str()) != 0) {
    error = "cannot enter " + dir + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace startup
