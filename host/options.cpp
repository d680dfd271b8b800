// Parsing the Tintora programs' command lines in the usual Unix manner.
#include "host/options.h"
#include <unistd.h>
#include <array>
#include <iostream>
#include "pc/machine.h"

#ifndef TINTORA_VERSION
// Used only when the build does not define a version itself, as for the folder below.
#define TINTORA_VERSION "1.0"
#endif
#ifndef TINTORA_PRINTERDIR
#define TINTORA_PRINTERDIR "/usr/local/share/tintora/printers"
#endif

namespace options {

// An absent option and one given as --name= both come back empty; has() tells them apart.
std::string parsed::value(const std::string& name) const {
  const auto it = values.find(name);
  return it == values.end() ? std::string() : it->second;
}

bool parsed::has(const std::string& name) const { return values.count(name) != 0; }

namespace {

void usage(const command& s) {
  std::cout << "Usage: " << s.program << " " << s.usage << "\n" << s.summary << "\n\n";
  for (const option& o : s.options) {
    std::string left = "  --" + o.name + (o.value.empty() ? "" : " " + o.value);
    // The help text starts at column 24, in line with the two fixed lines below. A left part of 24
    // characters or more gets two spaces instead, so the texts never touch.
    if (left.size() < 24) left.resize(24, ' ');
    else left += "  ";
    std::cout << left << o.help << "\n";
  }
  std::cout << "  --help                show this help and exit\n"
            << "  --version             show the version and exit\n"
            << s.epilogue;
}

// Always returns false, so that parse can report and stop in one return statement.
bool error(const command& s, parsed& out, const std::string& what) {
  std::cerr << s.program << ": " << what << " (try '" << s.program << " --help')\n";
  out.exitcode = 2;
  return false;
}

}  // namespace

// Works left to right and stops at the first error, --help or --version. It adds to out without
// clearing it, so out must come in empty.
bool parse(const command& s, int argc, char** argv, parsed& out) {
  bool plain = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // A lone - and an empty argument count as plain, and so does everything after --. Plain
    // arguments may stand between options.
    if (plain || a == "-" || a.size() < 2 || a[0] != '-') {
      out.args.push_back(a);
      continue;
    }
    if (a == "--") {
      plain = true;
      continue;
    }
    if (a == "--help") {
      usage(s);
      return false;
    }
    if (a == "--version") {
      std::cout << s.program << " " << TINTORA_VERSION << "\n";
      return false;
    }
    // There are no short options: -o stops here, and a negative number needs -- before it.
    if (a.rfind("--", 0) != 0) return error(s, out, "unknown option " + a);
    std::string name = a.substr(2), value;
    // Only the first = splits, so --name=a=b gives the value a=b.
    const std::size_t eq = name.find('=');
    const bool inline_value = eq != std::string::npos;
    if (inline_value) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    const option* found = nullptr;
    for (const option& o : s.options)
      if (o.name == name) found = &o;
    if (!found) return error(s, out, "unknown option --" + name);
    // A second value would silently win over the first: say so instead of guessing which was meant.
    if (out.values.count(name)) return error(s, out, "--" + name + " given twice");
    if (found->value.empty()) {
      if (inline_value) return error(s, out, "--" + name + " takes no value");
      out.values[name] = "1";
    } else {
      // The next argument is taken whatever it looks like, even --help; stepping i keeps the loop
      // from reading it again.
      if (!inline_value) {
        if (i + 1 >= argc) return error(s, out, "--" + name + " needs " + found->value);
        value = argv[++i];
      }
      out.values[name] = value;
    }
  }
  const int n = static_cast<int>(out.args.size());
  if (n < s.arguments || n > s.arguments + s.optional)
    return error(s, out, "wrong number of arguments; usage: " + s.program + " " + s.usage);
  return true;
}

void printerfolders(const char* argv0) {
  std::array<char, 4096> exe{};
  // readlink writes no terminator, so the string is built from the length it returns. Without a
  // result, argv0 stands in.
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  std::string dir = n > 0 ? std::string(exe.data(), static_cast<std::size_t>(n)) : std::string(argv0);
  const std::size_t slash = dir.rfind('/');
  // For /opt/bin/x this leaves /opt/bin, and the folders become /opt/bin/printers and
  // /opt/bin/../share/tintora/printers, then the built-in one.
  dir = slash == std::string::npos ? "." : dir.substr(0, slash);
  pc::printerdirs = {dir + "/printers", dir + "/../share/tintora/printers", TINTORA_PRINTERDIR};
}

}  // namespace options
