// tintora-preview: shows what a dot-matrix printer would have made of a printout that Tintora sent
// to a file (lpt1.prn), as one PNG a page or one PDF of all pages, for users without such a printer.
#include <cstdio>
#include <iostream>
#include <vector>
#include "host/cups.h"
#include "host/infile.h"
#include "host/options.h"
#include "pc/casefold.h"
#include "preview/escp.h"
#include "preview/sheets.h"

namespace {

const char* const program = "tintora-preview";
constexpr std::size_t INPUTLIMIT = 256u << 20;  // far more than 999 pages of dumps

// Returns 1 so that main can end with `return fail(...)`: status 1 is for a file or a printer that
// failed, and 2 for a wrong command line met in main itself.
int fail(const std::string& path, const std::string& what) {
  std::cerr << program << ": " << path << ": " << what << "\n";
  return 1;
}

// Leaves the exit status alone: the output stands, and main still returns 0.
void warn(const std::string& path, const std::string& what) {
  std::cerr << program << ": warning: " << path << ": " << what << "\n";
}

std::string hex(int b) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02X", b);
  return s;
}

// The strict > keeps the index of the character before the ending in range, and that character
// must not be a slash: "a.png" passes, while ".png" and "out/.png" have no name before the
// extension and do not.
bool endswith(const std::string& s, const std::string& end) {
  return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0 &&
         s[s.size() - end.size() - 1] != '/';
}

// Pages as PNG files: OUT.png for one, OUT-1.png, OUT-2.png, ... for more. The first page waits
// until a second one shows whether the pages need numbers. A failure removes the pages written.
bool writepngs(const std::string& bytes, const std::string& out, const escp::paper& sheet, escp::report& r,
               std::string& error) {
  // main has already checked for a four-character extension, so neither substr can run short. The
  // extension is cut from the name as typed: Dump.PNG gives Dump-1.PNG.
  const std::string stem = out.substr(0, out.size() - 4), ext = out.substr(out.size() - 4);
  // A copy is needed, as the printer goes on to reuse the page it hands to the callback.
  escp::page first(sheet.rows);
  long count = 0;
  std::vector<std::string> written;
  bool ok = true;
  auto put = [&](const std::string& path, const escp::page& p) {
    // The callback cannot stop the printer, so after a failure the remaining pages are still
    // rendered but dropped here, and error keeps the first reason.
    if (!ok) return;
    if (sheets::writepng(path, p, sheet, error))
      written.push_back(path);
    else
      ok = false;
  };
  escp::print(bytes, [&](const escp::page& p) {
    count++;
    if (count == 1) {
      first = p;
      return;
    }
    // With three pages, the first is held, the second writes -1 and then -2, and the third writes
    // -3.
    if (count == 2) put(stem + "-1" + ext, first);
    put(stem + "-" + std::to_string(count) + ext, p);
  }, r, sheet);
  // The printer hands out at least one page, even for an empty stream, so a count of 1 is the only
  // case left to write here.
  if (count == 1) put(out, first);
  if (!ok)
    for (const std::string& path : written) std::remove(path.c_str());
  return ok;
}

}  // namespace

// Settles the options first, then the paper and the output name, and only then reads the input, so
// a mistake on the command line costs no reading or rendering. With --print it returns early, and
// the second argument is a queue instead of a file.
int main(int argc, char** argv) {
  options::parsed o;
  const options::command cmd = {
      program,
      "[OPTION]... PRINTOUT OUT.png|OUT.pdf",
      "Renders the printer bytes in PRINTOUT on US Letter pages at 240 dpi: OUT.png for one page,\n"
      "OUT-1.png, OUT-2.png, ... for more, or all pages in OUT.pdf at their true size for any printer;\n"
      "tintora-preview --print PRINTOUT [QUEUE] sends those pages to the system's printer QUEUE\n"
      "(default: the default printer) instead.",
      {{"paper", "SIZE", "letter (8.5 x 11 inches, the default) or a4"},
       {"print", "", "print PRINTOUT through CUPS: as a PDF, or its bytes as they are to a raw queue"}},
      1,
      1};
  if (!options::parse(cmd, argc, argv, o)) return o.exitcode;
  const std::string& in = o.args[0];
  if (o.has("print")) {
    if (o.has("paper")) {
      std::cerr << program << ": --print lays the pages on US Letter; --paper is for files (try '" << program << " --help')\n";
      return 2;
    }
    std::string bytes, error, name;
    if (!infile::read(in, INPUTLIMIT, bytes, error)) return fail(in, error);
    if (!cups::print(o.args.size() > 1 ? o.args[1] : "", bytes, name, error)) return fail(in, error);
    std::cout << "Sent " << in << " to the printer \"" << name << "\"\n";
    return 0;
  }
  if (o.args.size() != 2) {
    std::cerr << program << ": wrong number of arguments; usage: " << program << " " << cmd.usage << "\n";
    return 2;
  }
  const std::string& out = o.args[1];
  // The choice also moves the page breaks, since the printer takes its form length from it: 2640
  // rows for letter, 2800 for A4.
  escp::paper sheet = escp::letter;
  if (o.has("paper")) {
    const std::string name = pc::lower(o.value("paper"));
    if (name == "a4") {
      sheet = escp::a4;
    } else if (name != "letter") {
      std::cerr << program << ": --paper " << o.value("paper") << ": expected letter or a4 (try '" << program
                << " --help')\n";
      return 2;
    }
  }
  // Only the comparison is in lower case; the file is written under the name as given.
  const bool pdf = endswith(pc::lower(out), ".pdf");
  if (!pdf && !endswith(pc::lower(out), ".png"))
    return fail(out, "unknown extension: expected a name ending in .png or .pdf");

  std::string bytes, error;
  if (!infile::read(in, INPUTLIMIT, bytes, error)) return fail(in, error);
  escp::report r;
  const bool ok = pdf ? sheets::printpdf(out, bytes, sheet, r, error) : writepngs(bytes, out, sheet, r, error);
  if (!ok) return fail(out, error);
  // The report is complete only once the whole stream has been rendered, so the warnings come
  // after the output is written.
  if (r.skipped)
    warn(in, std::to_string(r.skipped) + (r.skipped == 1 ? " byte" : " bytes") + " not understood and not printed, the first " +
                 hex(r.firstbyte) + " at offset " + std::to_string(r.first));
  if (r.truncated) warn(in, "ends inside a printer command");
  if (r.cut)
    warn(in, "longer than " + std::to_string(escp::MAXPAGES) + " pages: pages 1 to " + std::to_string(escp::MAXPAGES) +
                 " are written, the rest is not printed");
  if (bytes.empty()) warn(in, "is empty; the page is blank");
  return 0;
}
