// What the window tests need around the window: child processes that die with the test, a private
// X server (Xvfb) on a free display, xdotool, and screenshots of the whole X screen (xwd).
#pragma once
#include <sys/types.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace xtest {

// A program in the PATH, or empty.
std::string which(const std::string& program);

// A child process, killed when the test process dies for any reason.
struct child {
  pid_t pid = -1;
  int status = -1;  // wait status once reaped
  // Starts argv with the extra environment (NAME=VALUE, or NAME= to remove NAME) in dir, its
  // standard output and error going to the files named (or /dev/null when empty).
  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::string& dir = "", const std::string& out = "", const std::string& err = "");
  bool running();                // false once it has ended (and then status is set)
  bool wait(double seconds);     // true when it ended within seconds
  void kill();                   // SIGKILL and reap, if still running
  ~child() { kill(); }
};

// Runs argv to its end (killed after seconds); its standard output in out. The exit status, or -1.
int run(const std::vector<std::string>& argv, const std::vector<std::string>& env, double seconds,
        std::string* out = nullptr, std::string* err = nullptr);

// Polls what every step of seconds/100 until it holds or seconds have passed.
bool until(const std::function<bool()>& what, double seconds);

// The whole X screen, 0xRRGGBB per pixel.
struct shot {
  int w = 0, h = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * w + x]; }
};
// Reads the XWD image that xwd writes; false with a reason when it is not one this reader knows.
bool readxwd(const std::string& bytes, shot& out, std::string& error);

struct geometry {
  int x = 0, y = 0, w = 0, h = 0;
};

// A private X server, with no window manager unless one is started, and the tools that work on it.
struct server {
  child xvfb;
  child wm;
  std::string display;  // ":N"
  bool start(std::string& error);
  bool startwm(std::string& error);  // a small window manager (openbox), up once it says so
  std::vector<std::string> env() const;  // the environment for a client of this server
  int xdotool(const std::vector<std::string>& args, std::string* out = nullptr);
  std::vector<std::string> windows(const std::string& name);  // ids of the shown top windows of that title
  std::string title(const std::string& window);               // its name, empty when it has none
  // Its icon as the window set it (w x h pixels, 0xRRGGBB), empty when it set none.
  std::vector<std::uint32_t> icon(const std::string& window, int& w, int& h);
  bool where(const std::string& window, geometry& g);         // its place on the screen and size
  bool screenshot(shot& s, std::string& error);
  // Asks a window to close, as a desktop's close button does (WM_DELETE_WINDOW).
  bool closewindow(const std::string& window);
};

}  // namespace xtest
