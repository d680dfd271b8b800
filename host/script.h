// The key-script language of tintora-replay, also written by tintora --record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace script {

struct item {
  enum kind { key, wait, snap } what = key;
  std::vector<std::uint8_t> codes;  // key: one code, or 0 and a scan code
  int ms = 0;                        // wait
  std::string prefix;                // snap
  int line = 0;
};

// Parses a whole script; on failure returns false with error as "LINE: what is wrong".
bool parse(const std::string& text, std::vector<item>& items, std::string& error);

// The token that names the key of these codes: a name, a character, a string-safe form, or ext:N / code:N.
std::string token(const std::vector<std::uint8_t>& codes);

}  // namespace script
