// tintora-preview: shows what a dot-matrix printer would have made of a printout that Tintora sent
// to a file (lpt1.prn), one PNG per page, for users without such a printer.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>
#include "host/infile.h"
#include "host/options.h"
#include "preview/escp.h"
#include "preview/pagepng.h"

namespace {

const char* const program = "tintora-preview";
constexpr std::size_t INPUTLIMIT = 256u << 20;  // far more than 999 pages of dumps

int fail(const std::string& path, const std::string& what) {
  std::cerr << program << ": " << path << ": " << what << "\n";
  return 1;
}

std::string hex(int b) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02X", b);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  options::parsed o;
  const options::command cmd = {
      program,
      "PRINTOUT OUT.png",
      "Renders the printer bytes in PRINTOUT on pages of 8 x 11 inches at 240 dpi: OUT.png for one page,\n"
      "OUT-1.png, OUT-2.png, ... for more.",
      {},
      2};
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;
  const std::string& in = o.args[0];
  const std::string& out = o.args[1];
  std::string lower = out;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.size() < 5 || lower.compare(lower.size() - 4, 4, ".png") != 0 || lower[lower.size() - 5] == '/')
    return fail(out, "unknown extension: expected a name ending in .png");
  const std::string stem = out.substr(0, out.size() - 4), ext = out.substr(out.size() - 4);

  std::string bytes, why;
  if (!infile::read(in, INPUTLIMIT, bytes, why)) return fail(in, why);

  // The first page waits until a second one shows whether the pages need numbers.
  escp::page first;
  long count = 0;
  std::vector<std::string> written;
  std::string error;
  bool ok = true;
  auto put = [&](const std::string& path, const escp::page& p) {
    if (!ok) return;
    if (pagepng::write(path, p, error))
      written.push_back(path);
    else
      ok = false;
  };
  escp::report r;
  escp::print(bytes, [&](const escp::page& p) {
    count++;
    if (count == 1) {
      first = p;
      return;
    }
    if (count == 2) put(stem + "-1" + ext, first);
    put(stem + "-" + std::to_string(count) + ext, p);
  }, r);
  if (count == 1) put(out, first);
  if (!ok) {
    for (const std::string& path : written) std::remove(path.c_str());
    return fail(out, error);
  }
  if (r.skipped)
    std::cerr << program << ": warning: " << in << ": " << r.skipped << (r.skipped == 1 ? " byte" : " bytes")
              << " not understood and not printed, the first " << hex(r.firstbyte) << " at offset " << r.first
              << "\n";
  if (r.truncated) std::cerr << program << ": warning: " << in << ": ends inside a printer command\n";
  if (r.cut)
    std::cerr << program << ": warning: " << in << ": longer than " << escp::MAXPAGES
              << " pages; the rest is not printed\n";
  if (bytes.empty()) std::cerr << program << ": warning: " << in << ": is empty; the page is blank\n";
  return 0;
}
