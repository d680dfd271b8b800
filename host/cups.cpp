// The system's printers through libcups. Everything that talks to the server runs on one thread of
// its own, in the order asked: the program hands it a look or a printout and goes on.
#include "host/cups.h"
#include <cups/cups.h>
#include <unistd.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include "host/infile.h"
#include "host/spool.h"
#include "preview/escp.h"
#include "preview/sheets.h"

namespace cups {

namespace {

// The queue found, with whether it takes the printer's bytes as they are. A queue with no driver,
// made with lpadmin -m raw, names its model so.
struct destination {
  cups_dest_t* dest = nullptr;
  bool raw = false;
  ~destination() {
    if (dest) cupsFreeDests(1, dest);
  }
};

bool find(const std::string& queue, destination& d, std::string& error) {
  d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
  if (!d.dest) {
    const std::string why = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (queue.empty())
      error = "no default printer" + (why.empty() ? "" : " (" + why + ")");
    else
      error = "no printer \"" + queue + "\"" + (why.empty() ? "" : " (" + why + ")");
    return false;
  }
  const char* model = cupsGetOption("printer-make-and-model", d.dest->num_options, d.dest->options);
  d.raw = model && std::string(model) == "Local Raw Printer";
  return true;
}

// The printout's pages as a PDF, by way of a file of its own in the temporary folder.
bool pdf(const std::string& bytes, std::string& out, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/tintora-print-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    error = "cannot make a temporary file in " + path.substr(0, path.rfind('/'));
    return false;
  }
  ::close(fd);
  escp::report r;
  const bool ok = sheets::printpdf(path, bytes, escp::letter, r, error) && infile::read(path, 1u << 30, out, error);
  std::remove(path.c_str());
  return ok;
}

// The pages are US Letter sheets: asked for by name, so that a queue whose paper is A4 by default
// does not scale them.
bool send(const destination& d, const std::string& data, std::string& error) {
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
  int job = 0;
  cups_option_t* options = nullptr;
  const int n = d.raw ? 0 : cupsAddOption("media", "na_letter_8.5x11in", 0, &options);
  bool ok = info && cupsCreateDestJob(CUPS_HTTP_DEFAULT, d.dest, info, &job, "Tintora printout", n, options) == IPP_STATUS_OK;
  cupsFreeOptions(n, options);
  ok = ok && cupsStartDestDocument(CUPS_HTTP_DEFAULT, d.dest, info, job, "printout", d.raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF,
                                   0, nullptr, 1) == HTTP_STATUS_CONTINUE;
  if (ok) ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.data(), data.size()) == HTTP_STATUS_CONTINUE;
  if (job > 0 && info) ok = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.dest, info) == IPP_STATUS_OK && ok;
  if (!ok) error = std::string("the printer \"") + d.dest->name + "\" refused the printout (" + cupsLastErrorString() + ")";
  if (info) cupsFreeDestInfo(info);
  return ok;
}

// The spooler: per printer port what the last look found, and the work not done yet.
struct port {
  spool::found state = spool::found::unknown;
  std::string asked, name;
};
// Never destroyed: the thread still waits on them while the program exits.
struct shared {
  std::array<port, 3> ports;
  std::mutex m;
  std::condition_variable changed;
  std::deque<std::function<void()>> work;
  bool working = false;
  bool started = false;
};
shared& at = *new shared;
auto& ports = at.ports;
auto& m = at.m;
auto& changed = at.changed;
auto& work = at.work;
bool& working = at.working;
bool& started = at.started;

void worker() {
  std::unique_lock<std::mutex> lock(m);
  for (;;) {
    changed.wait(lock, [] { return !work.empty(); });
    std::function<void()> next = std::move(work.front());
    work.pop_front();
    working = true;
    lock.unlock();
    next();
    lock.lock();
    working = false;
    changed.notify_all();
  }
}

void later(std::function<void()> f) {
  std::lock_guard<std::mutex> lock(m);
  if (!started) std::thread(worker).detach();
  started = true;
  work.push_back(std::move(f));
  changed.notify_all();
}

void look(int printer, const std::string& queue) {
  {
    std::lock_guard<std::mutex> lock(m);
    ports[printer].state = spool::found::unknown;
    ports[printer].asked = ports[printer].name = queue;
  }
  later([printer, queue] {
    destination d;
    std::string error;
    const bool there = find(queue, d, error);
    std::lock_guard<std::mutex> lock(m);
    ports[printer].state = there ? spool::found::yes : spool::found::no;
    if (there) ports[printer].name = d.dest->name;
  });
}

spool::found state(int printer) {
  std::lock_guard<std::mutex> lock(m);
  return ports[printer].state;
}

std::string name(int printer) {
  std::lock_guard<std::mutex> lock(m);
  return ports[printer].name;
}

// A printout that cannot be sent leaves the queue not found, so the next one reports a printer problem.
void sendlater(int printer, std::vector<std::uint8_t> bytes) {
  std::string queue;
  {
    std::lock_guard<std::mutex> lock(m);
    queue = ports[printer].asked;
  }
  later([printer, queue, bytes = std::move(bytes)] {
    std::string name, error;
    const bool ok = print(queue, std::string(bytes.begin(), bytes.end()), name, error);
    if (!ok) {
      std::lock_guard<std::mutex> lock(m);
      ports[printer].state = spool::found::no;
    }
  });
}

void finish(double seconds) {
  std::unique_lock<std::mutex> lock(m);
  changed.wait_for(lock, std::chrono::duration<double>(seconds), [] { return work.empty() && !working; });
}

const spool::spooler spooler = {look, state, name, sendlater, finish};

}  // namespace

bool print(const std::string& queue, const std::string& bytes, std::string& name, std::string& error) {
  destination d;
  if (!find(queue, d, error)) return false;
  name = d.dest->name;
  std::string data;
  if (d.raw)
    data = bytes;
  else if (!pdf(bytes, data, error))
    return false;
  return send(d, data, error);
}

void use() { spool::system = &spooler; }

}  // namespace cups
