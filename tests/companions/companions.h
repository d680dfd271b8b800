// What the companion tests share: running a program and reading what it said, PNG files of every
// kind, and pictures made by the program itself through tintora-replay.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "convert/pictures.h"

namespace companions {

struct result {
  int status = -1;
  std::string err;  // standard error
  std::string out;  // standard output
};

// Runs PROGRAM with the arguments (each quoted) in dir, capturing both output streams there.
result run(const std::string& program, const std::vector<std::string>& args, const std::string& dir);
result convert(const std::vector<std::string>& args, const std::string& dir);
result preview(const std::vector<std::string>& args, const std::string& dir);
// Runs a program with --help and with --version in dir: both succeed, the help starting with the
// usage line, the version with the program's name and a blank.
void expecthelpandversion(result (*program)(const std::vector<std::string>&, const std::string&),
                          const std::string& name, const std::string& usage, const std::string& dir);

// A PNG of any colour type and depth. samples holds each row's samples (not packed below 8 bits,
// two bytes big-endian at 16); palette and trns only for palette images.
void writepng(const std::string& path, int w, int h, int colortype, int depth, const std::vector<std::uint8_t>& samples,
              const std::vector<std::uint32_t>& palette = {}, const std::vector<std::uint8_t>& trns = {});
// Writes an image of colour indexes as the program's screen PNGs are written.
void writeindexes(const std::string& path, const convert::image& i);
// Reads a PNG back as colour indexes (exact for the palette's own colours).
convert::image readindexes(const std::string& path);

// The first pixel where two images differ, as text, or empty when they are equal.
std::string diff(const convert::image& a, const convert::image& b);

// Files left in dir other than those named.
std::vector<std::string> others(const std::string& dir, const std::vector<std::string>& expected);

// Keys that draw a picture of lines, a circle and a fill in four colours, from line mode back to
// line mode, the crosshair ending at plane (111, 41).
extern const char* const drawing;

}  // namespace companions
