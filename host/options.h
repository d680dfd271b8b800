// Command lines of the Tintora programs: --help, --version, options with values, and the folders
// of the printer definitions installed with the programs.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace options {

struct option {
  std::string name;   // without the leading --
  std::string value;  // the value's name in the help, empty for a flag
  std::string help;
};

struct command {
  std::string program;
  std::string usage;    // what follows the program name in the usage line
  std::string summary;  // one line on what the program does
  std::vector<option> options;
  int arguments;        // how many plain arguments it takes
  int optional = 0;            // how many more it may take
  std::string epilogue = "";  // more help after the options
};

struct parsed {
  std::map<std::string, std::string> values;  // flags map to "1"
  std::vector<std::string> args;
  int exitcode = 0;
  std::string value(const std::string& name) const;
  bool has(const std::string& name) const;
};

// false when the program should stop at once with exitcode: 0 after --help or --version, 2 after an error.
bool parse(const command& s, int argc, char** argv, parsed& out);

// Sets the printer definition folders from where the running program lies.
void printerfolders(const char* argv0);

}  // namespace options
