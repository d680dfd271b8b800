// tintora-window-bench: the window's cost a frame and its memory, beside a minimal SDL2 program that
// shows a 640 x 350 texture in a window of the same size (bench/minimal.cpp), under a private X
// server. Each program gets the same keys, each key one frame; CPU time is the sum over all the
// process's threads, read from /proc before and after the keys; the time to the window is from the
// program's start until its window is mapped. Then the window brings back the journal of a session
// of a million keys (bench/bigsession.h, the journal written by tintora-replay --journal): the time
// from its start until it asks, from the answer until the session is back and waits for a key, and
// its peak memory then, beside the same journal without its checkpoints.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>
#include <filesystem>
#include "bench/bigsession.h"
#include "tests/window/xserver.h"

namespace {

constexpr int keys = 300;  // a frame each
constexpr int runs = 5;

// Nanoseconds on the CPU of all the threads of pid.
double cputime(pid_t pid) {
  double ns = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* d = opendir(tasks.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream s(tasks + "/" + e->d_name + "/schedstat");
      double t = 0;
      if (s >> t) ns += t;
    }
    closedir(d);
  }
  return ns;
}

long status(pid_t pid, const std::string& field) {
  std::ifstream s("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(s, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

double now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct figures {
  double first = 0;    // ms from the start to the window on the screen
  double msframe = 0;  // CPU ms a frame
  long rss = 0;        // peak resident KB
  long threads = 0;
};

bool measure(xtest::server& x, const std::vector<std::string>& argv, const std::string& title, bool titlepage,
             figures& f, std::string& error) {
  xtest::child c;
  const std::string dir = "/tmp";
  const double start = now();
  if (!c.start(argv, x.env(), dir)) {
    error = "cannot start " + argv[0];
    return false;
  }
  while (x.windows(title).empty()) {
    if (!c.running() || now() - start > 30000) {
      error = argv[0] + " showed no window";
      return false;
    }
    usleep(2000);
  }
  f.first = now() - start;
  if (titlepage) x.xdotool({"key", "space"});
  sleep(1);
  std::vector<std::string> args = {"key", "--delay", "8"};
  for (int i = 0; i < keys; i++) args.push_back(i % 2 ? "Left" : "Right");
  const double before = cputime(c.pid);
  x.xdotool(args);
  sleep(1);  // the last frames drawn; an idle window costs nothing meanwhile
  const double after = cputime(c.pid);
  f.msframe = (after - before) / 1e6 / keys;
  f.rss = status(c.pid, "VmHWM");
  f.threads = status(c.pid, "Threads");
  c.kill();
  return true;
}

struct recovery {
  double ask = 0;   // ms from the start until the window asks
  double back = 0;  // ms from the answer until the session is back, waiting for a key
  long rss = 0;     // peak resident KB then
};

bool recover(xtest::server& x, const std::string& dir, const std::string& journal, recovery& r, std::string& error) {
  const std::string folder = dir + "/state/tintora";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(journal, folder + "/session-20270101-000000-1.journal");
  std::vector<std::string> env = x.env();
  env.push_back("XDG_STATE_HOME=" + dir + "/state");
  xtest::child c;
  const double start = now();
  if (!c.start({TINTORA, "--dir", dir}, env, dir)) {
    error = "cannot start the window";
    return false;
  }
  std::vector<std::string> found;
  while ((found = x.windows("Tintora")).size() < 2) {
    if (!c.running() || now() - start > 60000) {
      error = "the window did not ask";
      return false;
    }
    usleep(1000);
  }
  r.ask = now() - start;
  // The question is the smaller of the two.
  xtest::geometry a, b;
  if (!x.where(found[0], a) || !x.where(found[1], b)) {
    error = "the windows went";
    return false;
  }
  const std::string box = a.w < b.w ? found[0] : found[1], window = a.w < b.w ? found[1] : found[0];
  x.xdotool({"windowfocus", "--sync", box});
  const double answered = now();
  x.xdotool({"key", "Return"});
  while (x.title(window).find("(x ") == std::string::npos) {
    if (!c.running() || now() - answered > 60000) {
      error = "the session did not come back";
      return false;
    }
    usleep(1000);
  }
  r.back = now() - answered;
  r.rss = status(c.pid, "VmHWM");
  c.kill();
  return true;
}

// The journal of the long session, and the same without its checkpoint lines, in dir.
bool journals(const std::string& dir, std::string& with, std::string& without) {
  if (!bigsession::write(dir, dir + "/long.script", 1000000, false)) return false;
  with = dir + "/with.journal";
  without = dir + "/without.journal";
  std::string out;
  if (xtest::run({REPLAY, "--dir", dir, "--journal", with, dir + "/long.script"}, {}, 300, &out, &out) != 0) return false;
  std::ifstream in(with, std::ios::binary);
  std::ofstream plain(without, std::ios::binary);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("#= checkpoint ", 0) != 0) plain << line << "\n";
  return plain.good();
}

}  // namespace

int main() {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (xtest::which(tool).empty()) {
      std::cout << "window bench: " << tool << " is not installed; skipped\n";
      return 0;
    }
  xtest::server x;
  std::string error;
  if (!x.start(error)) {
    std::cerr << "window bench: " << error << "\n";
    return 1;
  }
  struct program {
    const char* name;
    std::vector<std::string> argv;
    const char* title;
    bool titlepage;
  };
  const std::vector<program> programs = {
      {"tintora window", {TINTORA}, "Tintora", true},
      {"minimal, software renderer", {MINIMAL, "software"}, "minimal", false},
      {"minimal, renderer SDL picks", {MINIMAL}, "minimal", false},
  };
  std::vector<figures> median;
  std::printf("Window, 1280 x 960 on Xvfb, %d keys of a frame each, median of %d runs\n", keys, runs);
  std::printf("%-30s %12s %14s %8s %12s\n", "", "CPU ms/frame", "peak RSS MB", "threads", "ms to window");
  for (const program& p : programs) {
    std::vector<figures> all;
    for (int i = 0; i < runs; i++) {
      figures f;
      if (!measure(x, p.argv, p.title, p.titlepage, f, error)) {
        std::cerr << "window bench: " << error << "\n";
        return 1;
      }
      all.push_back(f);
    }
    std::sort(all.begin(), all.end(), [](const figures& a, const figures& b) { return a.msframe < b.msframe; });
    figures m = all[all.size() / 2];
    std::vector<long> rss;
    for (const figures& f : all) rss.push_back(f.rss);
    std::sort(rss.begin(), rss.end());
    m.rss = rss[rss.size() / 2];
    median.push_back(m);
    std::vector<double> first;
    for (const figures& f : all) first.push_back(f.first);
    std::sort(first.begin(), first.end());
    m.first = first[first.size() / 2];
    std::printf("%-30s %12.3f %14.1f %8ld %12.0f\n", p.name, m.msframe, static_cast<double>(m.rss) / 1024, m.threads,
                m.first);
  }
  std::printf("ratio window / minimal (software): CPU %.2f, memory %.2f\n", median[0].msframe / median[1].msframe,
              static_cast<double>(median[0].rss) / static_cast<double>(median[1].rss));
  std::printf("ratio window / minimal (SDL's pick): CPU %.2f, memory %.2f\n", median[0].msframe / median[2].msframe,
              static_cast<double>(median[0].rss) / static_cast<double>(median[2].rss));

  char name[] = "/tmp/tintora-window-bench-XXXXXX";
  if (!mkdtemp(name)) return 1;
  const std::string dir = name;
  std::string with, without;
  if (!journals(dir, with, without)) {
    std::cerr << "window bench: cannot make the long session's journal\n";
    return 1;
  }
  std::printf("\nBringing back a session of 1,000,000 keys (journal %.1f MB), median of 3 runs\n",
              static_cast<double>(std::filesystem::file_size(with)) / 1048576);
  std::printf("%-30s %12s %16s %14s\n", "", "ms to ask", "ms to bring back", "peak RSS MB");
  for (const auto& [label, journal] : {std::pair<const char*, std::string>{"journal with checkpoints", with},
                                       {"baseline: without checkpoints", without}}) {
    std::vector<recovery> all;
    for (int i = 0; i < 3; i++) {
      recovery r;
      if (!recover(x, dir, journal, r, error)) {
        std::cerr << "window bench: " << error << "\n";
        std::filesystem::remove_all(dir);
        return 1;
      }
      all.push_back(r);
    }
    auto mid = [&](auto field) {
      std::vector<double> v;
      for (const recovery& r : all) v.push_back(static_cast<double>(field(r)));
      std::sort(v.begin(), v.end());
      return v[v.size() / 2];
    };
    std::printf("%-30s %12.0f %16.0f %14.1f\n", label, mid([](const recovery& r) { return r.ask; }),
                mid([](const recovery& r) { return r.back; }), mid([](const recovery& r) { return r.rss; }) / 1024);
  }
  std::printf("(the window's own time to its window and peak memory without a session are in the first table)\n");
  std::filesystem::remove_all(dir);
  return 0;
}
