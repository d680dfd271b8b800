// Running tintora-replay on a script in a fresh directory and reading back what it wrote; the bytes of
// the files the program reads and writes; the first difference between what came back and what a
// test expected.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace harness {

using screen = std::vector<std::uint8_t>;  // 640 x 350 colours, row by row

struct session {
  std::string dir;             // the program's current directory, fresh for each session
  int status = -1;             // exit status of the runner
  std::string err;             // its standard error
  screen raw;                  // 640 x 350 colours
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
// run(), ended when it takes longer than seconds: the status is then 124.
session within(int seconds, const std::string& script, const std::string& dir, const std::string& options,
               bool skiptitle = true);
// run() with every file the runner writes held to at most bytes (a limit it inherits; the signal
// for going past it is ignored, so writes past it simply fail).
session filelimited(const std::string& script, const std::string& dir, long bytes);
// Makes the file at path one that the program may not read: mode 000 and, when the tests run as root
// (who reads every file), the folder handed to nobody, as whom unprivileged() then runs the session.
void unreadable(const std::string& path);
session unprivileged(const std::string& script, const std::string& dir);
// Runs keys in which a number of several digits stands for its digits typed one by one; a missing
// screen or text line is filled in, so that the checks after it fail instead of reading past the end.
session checked(const std::string& keys, const std::string& dir = "");
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// Names in a directory, leaving out the harness's own dot files.
std::set<std::string> names(const std::string& dir);

// What a snap:PREFIX token wrote: the screen and the text lines.
struct snap {
  screen raw;
  std::vector<std::string> text;
};
snap readsnap(const std::string& prefix);

// The state record of a session: the crosshair's plane position and the speed.
std::string state(int row, int column, int t);

// Keys that bring the crosshair from plane (fx, fy) to (tx, ty) at speed 1.
std::string moveto(int fx, int fy, int tx, int ty);
// Keys that move the crosshair at speed 1 from screen column from to column x, open the box with
// fkey and move it from row 175 to row y.
std::string boxat(const char* fkey, int from, int x, int y);

// First differing pixel of two screens, as text, or empty when they are equal.
std::string diff(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b);
// First differing pixel within rows y0-y1, or empty.
std::string rowsdiff(const screen& want, const screen& got, int y0, int y1);
// The same for the screen a session left, by default over the picture rows 14-335.
std::string rowsdiff(const session& s, const screen& want, int y0 = 14, int y1 = 335);
// Rows 14 to 349 (picture and legend) of two sessions, rows counted from 14.
std::string lowerdiff(const session& a, const session& b);
// A byte as two hex digits.
std::string hex(int v);
// Empty when equal, else the first differing byte and the two lengths.
std::string bytediff(const std::string& want, const std::string& got);

// Bytes of the given values.
std::string bytes(std::initializer_list<int> b);
// A 16-bit little-endian number.
std::string le16(int v);
// One five-byte record: x and y as 16-bit little-endian numbers, then the colour byte.
std::string rec(int x, int y, int z);
inline const std::string picend = bytes({0xE8, 0x03, 0xE8, 0x03, 0x00});          // a picture file's end record
inline const std::string blockend = bytes({0xE8, 0x03, 0xE8, 0x03, 0xE8, 0x03});  // a block file's
// The picture file of a screen: every coloured pixel of rows 15-335, row by row.
std::string pcsof(const screen& pic);
// The block file a cut must write: half-size a centred at (x1, y1), bottom row first, left to right,
// pixels off the screen left out.
std::string catof(const screen& pic, int x1, int y1, int a);

// A printer definition's codes: the setup pair and the graphics codes of the two dumps.
struct codes {
  int setup1, setup2, mono, grey;
};
// What a dump sends first: the setup codes and twelve line feeds.
std::string head(const codes& c);
// The monochrome dump of a picture: bands for x = 639, 631, ..., the first `bands` of them, then the
// abort sequence when the dump was stopped, then the form feed.
std::string monostream(const screen& pic, const codes& c, int bands = 80, bool stopped = false);

// Plane to screen, as the program maps the crosshair's coordinates.
int sx(int x);
int sy(int y);
bool onscreen(int x, int y);  // a screen pixel within 640 x 350
// The crosshair's twenty positions on the screen for plane (x, y), in the order it draws them.
std::vector<std::pair<int, int>> crosshair(int x, int y);

}  // namespace harness
