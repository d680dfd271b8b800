// Printing: the printer port routines, the printer configuration, and the two screen dumps.
#pragma once
#include <array>
#include <cstdint>
#include <tuple>
#include "screen/screen.h"

namespace tintora {

// The configuration file, and the extension of the printer definition files it names.
constexpr const char* CONFIGNAME = "tintora.cnf";
constexpr const char* PRINTEREXT = ".pdf";

extern bool stalled;  ///< printer 0 stayed busy for ten seconds during the dump under way
inline auto printstate() { return std::tie(stalled); }  // the globals of this layer, as screenstate lists its own

std::uint8_t status();
std::uint8_t putout(std::uint8_t character, int port);
bool configure(int port);  // false, after its message, when tintora.cnf could not be written
int readinfo();
// The dumps' readers, each showing its message and answering -1 when its file is missing or damaged.
int readconfig(int& port, std::array<char, 40>& name);
int readcodes(const char* name, std::array<std::uint8_t, 4>& codes, int count);
int printscr();
int printclr();

void keyp(mode m, pending& p);   // printer port and type
void keyf9(mode m, pending& p);  // print the picture

}  // namespace tintora
