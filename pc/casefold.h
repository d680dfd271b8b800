// Letters without regard to case, as DOS matches file names (CASTLE.PCS and castle.pcs are one
// file); the host's programs fold extensions and paper names the same way.
#pragma once
#include <cctype>
#include <string>

namespace pc {

// Called by the DOS file services for the names of the current directory, and by the host's programs
// for the names they are given: s with its upper-case letters made lower-case.
inline std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace pc
