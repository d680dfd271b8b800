// Printing on the system's printers: a CUPS server of the test's own on the loopback, with Debian's
// PDF printer and a raw queue whose device is a socket the test listens on. The printer port sent
// there (--lpt1 cups, cups:QUEUE) and tintora-preview --print give the PDF printer the pages that
// tintora-preview makes, and the raw queue the printer's bytes as they are; no server or no queue
// is a printer problem.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "tests/companions/companions.h"
#include "tests/harness.h"

namespace {

using harness::readfile;
using harness::writefile;

bool until(const std::function<bool()>& what, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (what()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// A socket on the loopback, bound to a port the system chose.
int bound(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// A port where nothing listens.
int freeport() {
  int port = 0;
  const int fd = bound(port);
  if (fd >= 0) close(fd);
  return port;
}

bool answers(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool ok = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) close(fd);
  return ok;
}

// A printer on a socket, as a network printer takes raw jobs: every connection's bytes, in order.
struct socketprinter {
  int fd = -1, port = 0;
  std::atomic<long> jobs{0};
  std::string got;
  std::thread t;
  bool start() {
    fd = bound(port);
    if (fd < 0 || listen(fd, 4) != 0) return false;
    t = std::thread([this] {
      for (int c; (c = accept(fd, nullptr, nullptr)) >= 0;) {
        std::string job;
        char b[65536];
        for (ssize_t n; (n = read(c, b, sizeof b)) > 0;) job.append(b, static_cast<std::size_t>(n));
        close(c);
        got += job;
        jobs++;
      }
    });
    return true;
  }
  ~socketprinter() {
    if (fd >= 0) shutdown(fd, SHUT_RDWR);
    if (t.joinable()) t.join();
    if (fd >= 0) close(fd);
  }
};

class Cups : public ::testing::Test {
 protected:
  std::string root;      // the server's folders
  std::string server;    // 127.0.0.1:PORT
  std::string pdfconf;   // the PDF printer's settings, named for its queue
  std::string queue;     // the PDF printer's queue
  pid_t pid = -1;
  socketprinter sock;

  void SetUp() override {
    if (access("/usr/sbin/cupsd", X_OK) != 0) GTEST_SKIP() << "cupsd cannot start: /usr/sbin/cupsd is not installed (make setup installs cups)";
    root = harness::freshdir();
    chmod(root.c_str(), 0755);
    // The filters and backends run as the server's user (lp when it runs as root): they write here.
    for (const char* d : {"spool", "tmp", "cache", "state", "log", "out"}) {
      const std::string p = root + "/" + d;
      mkdir(p.c_str(), 0755);
      chmod(p.c_str(), 01777);
    }
    const int port = freeport();
    server = "127.0.0.1:" + std::to_string(port);
    writefile(root + "/cupsd.conf", "Listen " + server + "\nLogLevel debug\nBrowsing No\nWebInterface No\n"
                                    "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                    "<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n");
    writefile(root + "/cups-files.conf", "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nTempDir " + root +
                                             "/tmp\nCacheDir " + root + "/cache\nStateDir " + root + "/state\nErrorLog " +
                                             root + "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " + root +
                                             "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
    pid = fork();
    if (pid == 0) {
      const std::string log = root + "/log/cupsd";
      std::freopen(log.c_str(), "w", stdout);
      std::freopen(log.c_str(), "a", stderr);
      execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root + "/cupsd.conf").c_str(), "-s", (root + "/cups-files.conf").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    const bool up = until([&] { return waitpid(pid, &status, WNOHANG) == 0 && answers(port); }, 30);
    if (!up) {
      const std::string why = readfile(root + "/log/cupsd") + readfile(root + "/log/error_log");
      GTEST_SKIP() << "cupsd cannot start: " << why.substr(0, 2000);
    }
    setenv("CUPS_SERVER", server.c_str(), 1);
    ASSERT_TRUE(sock.start());
    ASSERT_EQ(lpadmin("-p rawq -E -v socket://127.0.0.1:" + std::to_string(sock.port) + " -m raw"), 0);
  }

  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (!pdfconf.empty()) {
      std::remove(pdfconf.c_str());
      std::remove(("/var/log/cups/cups-pdf-" + queue + "_log").c_str());
    }
    unsetenv("CUPS_SERVER");
  }

  // What the server said of its jobs, for a test that failed.
  std::string joblog() {
    std::string out, all = readfile(root + "/log/error_log");
    for (std::size_t i = 0, e; i < all.size(); i = e + 1) {
      e = all.find('\n', i);
      if (e == std::string::npos) e = all.size();
      const std::string line = all.substr(i, e - i);
      if (line.find("[Job ") != std::string::npos && line.find("envp") == std::string::npos) out += line + "\n";
    }
    return out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
  }

  int lpadmin(const std::string& args) {
    const int rc = std::system(("lpadmin -h " + server + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  // Debian's PDF printer, as the default queue, writing its files into out: it runs only as root,
  // and takes its settings from a file in /etc/cups named for its device.
  bool pdfprinter(std::string& why) {
    if (geteuid() != 0) {
      why = "the PDF printer's backend runs only as root, and its settings live in /etc/cups";
      return false;
    }
    queue = "tintora" + std::to_string(getpid());
    pdfconf = "/etc/cups/cups-pdf-" + queue + ".conf";
    writefile(pdfconf, "Out " + root + "/out\nAnonDirName " + root + "/out\nLabel 0\n");
    if (lpadmin("-p " + queue + " -E -v cups-pdf:/" + queue + " -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd") != 0 ||
        lpadmin("-d " + queue) != 0) {
      why = "lpadmin could not add the PDF printer";
      return false;
    }
    return true;
  }

  // Every job done, the PDF printer's file (its only one) in out: its path.
  std::string printedpdf() {
    std::string found;
    until([&] {
      std::string out;
      FILE* p = popen(("lpstat -h " + server + " -W not-completed -o 2>/dev/null").c_str(), "r");
      if (!p) return false;
      char b[256];
      while (std::fgets(b, sizeof b, p)) out += b;
      pclose(p);
      if (!out.empty()) return false;
      for (const auto& e : std::filesystem::directory_iterator(root + "/out"))
        if (e.path().extension() == ".pdf" && e.file_size() > 0) found = e.path();
      return !found.empty();
    }, 60);
    return found;
  }
};

// The pages of a PDF rasterised at the printer's 240 dpi, one bit a pixel: PBM files, in order.
std::vector<std::string> pages(const std::string& pdf, const std::string& dir, const std::string& stem) {
  std::vector<std::string> out;
  if (std::system(("pdftoppm -r 240 -mono '" + pdf + "' '" + dir + "/" + stem + "'").c_str()) != 0) return out;
  for (int i = 1;; i++) {
    const std::string p = dir + "/" + stem + "-" + std::to_string(i) + ".pbm";
    if (!harness::exists(p)) break;
    out.push_back(readfile(p));
  }
  return out;
}

// A printout of the drawing: the bytes the program sends printer 1, mono or grey, in a file.
std::string printout(const std::string& dir, const char* answer) {
  writefile(dir + "/tintora.cnf", "1 epson.pdf ");
  const harness::session s = harness::run(std::string(companions::drawing) + " F9 " + answer, dir, "--lpt1 " + dir + "/file.prn");
  EXPECT_EQ(s.status, 0) << s.err;
  return readfile(dir + "/file.prn");
}

}  // namespace

TEST_F(Cups, PdfPrinterGetsThePagesThePreviewMakes) {
  std::string why;
  if (!pdfprinter(why)) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    const char* answer;  // n: monochrome, y: grey
    const char* how;     // the port's sink, or preview: tintora-preview --print
  };
  const Case cases[] = {
      {"the default queue, monochrome", "n", "cups"},
      {"the queue named, grey", "y", "cups:QUEUE"},
      {"tintora-preview --print, the queue named", "n", "preview"},
  };
  for (const Case& c : cases) {
    for (const auto& e : std::filesystem::directory_iterator(root + "/out")) std::filesystem::remove(e.path());
    const std::string dir = harness::freshdir();
    const std::string bytes = printout(dir, c.answer);
    ASSERT_GT(bytes.size(), 30000u) << c.what;
    if (std::string(c.how) == "preview") {
      const companions::result r = companions::preview({"--print", "file.prn", queue}, dir);
      ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
      EXPECT_EQ(r.out, "Sent file.prn to the printer \"" + queue + "\"\n") << c.what;
    } else {
      std::string how = c.how;
      if (how == "cups:QUEUE") how = "cups:" + queue;
      const harness::session s = harness::within(60, std::string(companions::drawing) + " F9 " + c.answer, dir, "--lpt1 " + how);
      ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
      EXPECT_EQ(s.text.at(0).rfind("Line mode", 0), 0u) << c.what << ": " << s.text.at(0);
    }
    const std::string printed = printedpdf();
    ASSERT_FALSE(printed.empty()) << c.what << ": the PDF printer wrote nothing; " << readfile(root + "/log/error_log").size();
    const companions::result r = companions::preview({"file.prn", "want.pdf"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> want = pages(dir + "/want.pdf", dir, "want"), got = pages(printed, dir, "got");
    ASSERT_FALSE(want.empty()) << c.what;
    ASSERT_EQ(got.size(), want.size()) << c.what;
    for (std::size_t i = 0; i < want.size(); i++) EXPECT_TRUE(got[i] == want[i]) << c.what << ": page " << i + 1 << " differs";
  }
}

TEST_F(Cups, RawQueueGetsThePrintersBytesUnchanged) {
  const std::string dir = harness::freshdir();
  const std::string mono = printout(dir, "n");
  const harness::session s = harness::within(60, std::string(companions::drawing) + " F9 n", dir, "--lpt1 cups:rawq");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.text.at(0).rfind("Line mode", 0), 0u) << s.text.at(0) << s.err;
  ASSERT_TRUE(until([&] { return sock.jobs >= 1; }, 60)) << "the raw queue's printer got nothing; the server says: " << joblog();
  EXPECT_TRUE(sock.got == mono) << sock.got.size() << " bytes, not the " << mono.size() << " of the printout";

  const std::string grey = printout(dir, "y");
  const companions::result r = companions::preview({"--print", "file.prn", "rawq"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(until([&] { return sock.jobs >= 2; }, 60)) << "the raw queue's printer got one job";
  EXPECT_TRUE(sock.got == mono + grey) << sock.got.size() << " bytes, not the " << mono.size() + grey.size();
}

TEST_F(Cups, NoServerOrNoQueueIsAPrinterProblem) {
  struct Case {
    const char* what;
    std::string server;  // CUPS_SERVER for the program
    const char* sink;
  };
  const Case cases[] = {
      {"no such queue", server, "cups:nosuch"},
      {"no server", "127.0.0.1:" + std::to_string(freeport()), "cups"},
  };
  for (const Case& c : cases) {
    setenv("CUPS_SERVER", c.server.c_str(), 1);
    const std::string dir = harness::freshdir();
    writefile(dir + "/tintora.cnf", "1 epson.pdf ");
    const auto start = std::chrono::steady_clock::now();
    const harness::session s = harness::within(60, "F9 n wait:20000 Right", dir, std::string("--lpt1 ") + c.sink);
    ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
    EXPECT_EQ(s.text.at(0).rfind("Printer problem", 0), 0u) << c.what << ": " << s.text.at(0);
    EXPECT_EQ(s.state, "row 11\ncolumn 1\nt 10\n") << c.what << ": the key after the dump was not read";
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 30) << c.what;
    const companions::result r = companions::preview({"--print", "tintora.cnf", c.sink[4] ? c.sink + 5 : ""}, dir);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find("no "), std::string::npos) << c.what << ": " << r.err;
  }
}
