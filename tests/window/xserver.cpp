// Child processes, Xvfb, xdotool and xwd for the window tests.
#include "tests/window/xserver.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace xtest {

namespace {

// Runs programs as child processes and uses them, with direct Xlib calls, to drive and inspect a
// private X display. server::start launches Xvfb and stores the display name; the other server
// methods depend on that name, so it comes first, and startwm may follow. Outside tools go through
// run, which builds on child::start, wait and kill and collects their output from temporary files.
// The Xlib queries each open a connection of their own and close it before returning. Window ids
// travel between the methods as decimal strings.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// mkstemp fills in the XXXXXX in place and creates the file, so the name is taken from then on.
// The caller must unlink it. An empty TMPDIR counts as unset, and failure gives an empty path.
std::string tempfile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tintora-window-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  return path;
}

// Windows come and go while the tests look at them (SDL opens and closes helper windows of its own): a
// window gone by the time it is asked about is no error of the test's, where Xlib would end the process.
int ignore(Display*, XErrorEvent*) { return 0; }

// The error handler is process-wide and goes in before the first request can fail. The result is
// null when the display cannot be opened; otherwise the caller closes it.
Display* connect(const std::string& display) {
  XSetErrorHandler(ignore);
  return XOpenDisplay(display.c_str());
}

}  // namespace

std::string which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // An empty PATH entry means the current directory.
    const std::string p = (dir.empty() ? "." : dir) + "/" + program;
    if (access(p.c_str(), X_OK) == 0) return p;
  }
  return "";
}

// True means only that the fork worked: a program that cannot be executed shows up later as exit
// status 127. Entries of env are NAME=value and are laid over the inherited environment.
bool child::start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& dir, const std::string& out, const std::string& err) {
  const pid_t parent = getpid();
  pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // Dies with the test, even when the test is killed by a timeout.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come; a changed
    // parent id reveals that.
    if (getppid() != parent) _exit(127);
    setpgid(0, 0);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    // Opened before the chdir below, so relative output paths are resolved against the caller's
    // directory, not dir.
    const int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    for (const std::string& v : env) {
      const std::size_t eq = v.find('=');
      const std::string name = v.substr(0, eq), value = v.substr(eq + 1);
      // An empty value removes the variable: "DISPLAY=:5" sets it, "WAYLAND_DISPLAY=" unsets it.
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  // -1 stands for no exit status yet; run relies on this to tell it from a real wait status.
  status = -1;
  return true;
}

// Reaps the child once it has ended and keeps its raw wait status. Clearing pid afterwards keeps
// later calls from waiting on, or signalling, a number the system may have given to another
// process.
bool child::running() {
  if (pid <= 0) return false;
  int s = 0;
  const pid_t r = waitpid(pid, &s, WNOHANG);
  if (r == 0) return true;
  if (r == pid) status = s;
  pid = -1;
  return false;
}

// False means the time ran out; the child is then still running and is left so.
bool child::wait(double seconds) {
  return until([this] { return !running(); }, seconds);
}

void child::kill() {
  // Needed before the negation below: a pid of 0 would signal the test's own process group, and -1
  // would reach far beyond this child.
  if (pid <= 0) return;
  ::kill(-pid, SIGKILL);  // its own process group: whatever it started goes too
  ::kill(pid, SIGKILL);
  // Waits without a time limit, since SIGKILL cannot be caught, and so leaves no zombie.
  int s = 0;
  if (waitpid(pid, &s, 0) == pid) status = s;
  pid = -1;
}

// Returns the exit code, or -1 when the program did not start, ran out of time or died from a
// signal. Output goes to files rather than pipes, so a program that prints a lot cannot block on a
// full pipe while this waits. What was written before a timeout is still handed over.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, double seconds,
        std::string* out, std::string* err) {
  const std::string o = tempfile(), e = tempfile();
  child c;
  int result = -1;
  if (c.start(argv, env, "", o, e)) {
    if (!c.wait(seconds)) c.kill();
    if (c.status >= 0 && WIFEXITED(c.status)) result = WEXITSTATUS(c.status);
  }
  if (out) *out = slurp(o);
  if (err) *err = slurp(e);
  unlink(o.c_str());
  unlink(e.c_str());
  return result;
}

// Tests the condition at least once, even with zero seconds. The pause is a hundredth of the
// limit, at most 0.1 s: 2 s gives 0.02 s, 30 s gives 0.1 s. A slow condition is not interrupted.
bool until(const std::function<bool()>& what, double seconds) {
  const double end = now() + seconds;
  for (;;) {
    if (what()) return true;
    if (now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds / 100, 0.1)));
  }
}

bool readxwd(const std::string& bytes, shot& out, std::string& error) {
  // The header is 25 big-endian words, then the window name, then the colour map.
  auto word = [&](std::size_t i) {
    // Put together byte by byte, so neither the host's byte order nor alignment matters; word 5 is
    // bytes 20 to 23.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
    return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  };
  if (bytes.size() < 100) {
    error = "an XWD file of " + std::to_string(bytes.size()) + " bytes has no header";
    return false;
  }
  const std::uint32_t headersize = word(0), version = word(1), format = word(2), w = word(4), h = word(5),
                      order = word(7), bpp = word(11), stride = word(12), rmask = word(14),
                      gmask = word(15), bmask = word(16), ncolors = word(19);
  if (version != 7 || format != 2 || (bpp != 32 && bpp != 24)) {
    error = "XWD version " + std::to_string(version) + ", format " + std::to_string(format) + ", " +
            std::to_string(bpp) + " bits per pixel: this reader knows only version 7 ZPixmaps of 24 or 32";
    return false;
  }
  // The header size already includes the window name, and each colour entry takes 12 bytes: a
  // header of 107 with 256 colours puts the pixels at 107 + 3072 = 3179.
  const std::size_t start = headersize + 12 * static_cast<std::size_t>(ncolors);
  if (bytes.size() < start + static_cast<std::size_t>(stride) * h) {
    error = "the XWD file ends inside its pixels";
    return false;
  }
  auto channel = [](std::uint32_t v, std::uint32_t mask) {
    // A zero mask has no set bit for the loop below to stop at.
    if (!mask) return 0u;
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    // For v = 0x123456 and mask 0x00FF00 the shift is 8 and the result 0x34.
    return ((v & mask) >> shift) & 0xFFu;
  };
  out.w = static_cast<int>(w);
  out.h = static_cast<int>(h);
  out.rgb.assign(static_cast<std::size_t>(w) * h, 0);
  const int size = static_cast<int>(bpp / 8);
  for (std::uint32_t y = 0; y < h; y++)
    for (std::uint32_t x = 0; x < w; x++) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start +
                      static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * size;
      std::uint32_t v = 0;
      // Order 0 is least significant byte first: 56 34 12 00 becomes 0x123456. Otherwise the bytes
      // are taken from the far end.
      for (int k = 0; k < size; k++)
        v |= static_cast<std::uint32_t>(p[order == 0 ? k : size - 1 - k]) << (8 * k);
      out.rgb[static_cast<std::size_t>(y) * w + x] = channel(v, rmask) << 16 | channel(v, gmask) << 8 |
                                                     channel(v, bmask);
    }
  return true;
}

bool server::start(std::string& error) {
  // Xvfb picks a free display number itself and tells it on the pipe: tests run side by side.
  int fds[2];
  if (pipe(fds) != 0) {
    error = "no pipe for Xvfb";
    return false;
  }
  // Only the write end is meant for Xvfb, so the read end closes on exec.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const bool started = xvfb.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
                                   "-nolisten", "tcp", "-noreset"});
  // With the parent's copy closed, the read below sees end of file if Xvfb exits without
  // answering.
  close(fds[1]);
  if (!started) {
    close(fds[0]);
    error = "cannot start Xvfb";
    return false;
  }
  std::string number;
  const double end = now() + 30;
  // Reads one character at a time up to the newline, so "9", "7", newline gives display ":97". The
  // 200 ms poll lets the loop notice a dead Xvfb or the 30 s limit.
  while (now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    if (!xvfb.running()) break;
  }
  close(fds[0]);
  if (number.empty()) {
    xvfb.kill();
    error = "Xvfb did not tell its display number";
    return false;
  }
  display = ":" + number;
  return true;
}

// The empty values make child::start unset those variables, so settings inherited from the user's
// session cannot steer a program away from this display.
std::vector<std::string> server::env() const {
  return {"DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "XAUTHORITY="};
}

int server::xdotool(const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, env(), 30, out);
}

namespace {

// The title's bytes whatever its encoding: SDL names its dialogs in UTF-8.
std::string wmname(Display* d, Window w) {
  // Zeroed so that value can be tested below even when the call fails.
  XTextProperty title{};
  std::string name;
  if (XGetWMName(d, w, &title) && title.value && title.format == 8)
    name.assign(reinterpret_cast<const char*>(title.value), title.nitems);
  if (title.value) XFree(title.value);
  return name;
}

void named(Display* d, Window w, const std::string& name, std::vector<std::string>& ids);

// The values of a window's property of 32-bit items (which Xlib hands over as longs).
std::vector<unsigned long> property(Display* d, Window w, const char* name) {
  std::vector<unsigned long> values;
  Atom type = 0;
  int format = 0;
  unsigned long n = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, AnyPropertyType, &type, &format, &n,
                         &left, &data) == Success &&
      data && format == 32) {
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    values.assign(v, v + n);
  }
  // Data can be present in another format too, so it is freed outside the branch above.
  if (data) XFree(data);
  return values;
}

}  // namespace

// The shown windows of that title under w, w itself included: under a window manager a program's
// window lies inside the manager's frame.
namespace {

void named(Display* d, Window w, const std::string& name, std::vector<std::string>& ids) {
  XWindowAttributes a;
  // A window that is not viewable has no viewable descendants, so its whole subtree can be
  // skipped. A window that has just vanished ends here as well.
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return;
  if (wmname(d, w) == name) ids.push_back(std::to_string(w));
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, w, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; i++) named(d, children[i], name, ids);
  if (children) XFree(children);
}

}  // namespace

// Starts at the root's children, so the root itself is never matched. The list is empty when the
// display cannot be opened.
std::vector<std::string> server::windows(const std::string& name) {
  std::vector<std::string> ids;
  Display* d = connect(display);
  if (!d) return ids;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; i++) named(d, children[i], name, ids);
    if (children) XFree(children);
  }
  XCloseDisplay(d);
  return ids;
}

bool server::startwm(std::string& error) {
  // Checked first because start succeeds even for a missing program, which would then cost the
  // full 20 s wait below.
  if (which("openbox").empty()) {
    error = "openbox is not installed";
    return false;
  }
  if (!wm.start({"openbox", "--sm-disable"}, env())) {
    error = "cannot start openbox";
    return false;
  }
  // A window manager that runs says so on the root window.
  const bool up = until([&] {
    Display* d = connect(display);
    if (!d) return false;
    const bool found = property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK").size() == 1;
    XCloseDisplay(d);
    return found;
  }, 20);
  if (!up) error = "openbox did not start";
  return up;
}

std::string server::title(const std::string& window) {
  Display* d = connect(display);
  if (!d) return "";
  const std::string name = wmname(d, std::strtoul(window.c_str(), nullptr, 10));
  XCloseDisplay(d);
  return name;
}

std::vector<std::uint32_t> server::icon(const std::string& window, int& w, int& h) {
  std::vector<std::uint32_t> pixels;
  w = h = 0;
  Display* d = connect(display);
  if (!d) return pixels;
  // Width, height, then the pixels as ARGB.
  const std::vector<unsigned long> v = property(d, std::strtoul(window.c_str(), nullptr, 10), "_NET_WM_ICON");
  XCloseDisplay(d);
  // The size test comes first because the unsigned subtraction would wrap. A 16x16 icon needs 2 +
  // 256 values; further icons after the first are ignored.
  if (v.size() < 2 || v.size() - 2 < v[0] * v[1]) return pixels;
  w = static_cast<int>(v[0]);
  h = static_cast<int>(v[1]);
  // Drops the alpha byte, leaving 0xRRGGBB as in a shot.
  for (std::size_t i = 2; i < 2 + v[0] * v[1]; i++) pixels.push_back(static_cast<std::uint32_t>(v[i]) & 0xFFFFFF);
  return pixels;
}

bool server::where(const std::string& window, geometry& g) {
  Display* d = connect(display);
  if (!d) return false;
  const Window w = std::strtoul(window.c_str(), nullptr, 10);
  XWindowAttributes a{};
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame,
  // so the window's origin is translated to root coordinates instead.
  const bool ok = XGetWindowAttributes(d, w, &a) &&
                  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &g.x, &g.y, &child);
  if (ok) {
    g.w = a.width;
    g.h = a.height;
  }
  XCloseDisplay(d);
  return ok;
}

bool server::screenshot(shot& s, std::string& error) {
  std::string bytes, err;
  if (run({"xwd", "-root", "-silent"}, env(), 30, &bytes, &err) != 0) {
    error = "xwd failed: " + err;
    return false;
  }
  return readxwd(bytes, s, error);
}

// Asks the program to close its window, as a window manager's close button does; the program
// decides what follows. True means the request was sent, not that the window is gone.
bool server::closewindow(const std::string& window) {
  Display* d = connect(display);
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::strtoul(window.c_str(), nullptr, 10);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
  XSync(d, False);
  XCloseDisplay(d);
  return sent;
}

}  // namespace xtest
