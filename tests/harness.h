// Running tintora-replay on a script in a fresh directory and reading back what it wrote.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct session {
  std::string dir;             // the program's current directory, fresh for each session
  int status = -1;             // exit status of the runner
  std::string err;             // its standard error
  std::vector<std::uint8_t> raw;  // 640 x 350 colours
  std::vector<std::string> text;  // 25 lines of 80
  std::string state;
  int pixel(int x, int y) const { return raw.at(static_cast<std::size_t>(y) * 640 + x); }
  std::string cells(int row, int column, int n) const { return text.at(row).substr(column, n); }
};

// A new empty directory under the test's temporary folder.
std::string freshdir();
// Runs the script (after the key that ends the title page) in dir; extra options go before the script.
session run(const std::string& script, const std::string& dir = "", const std::string& options = "",
            bool skiptitle = true);
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// First differing pixel of two screens, as text, or empty when they are equal.
std::string diff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);

// Plane to screen, as the program maps the crosshair's coordinates.
int sx(int x);
int sy(int y);

}  // namespace harness
