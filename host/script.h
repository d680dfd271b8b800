// The key-script language of tintora-replay, also written by tintora --record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace script {

// Keys a script may hold at most, repetitions counted out.
constexpr std::size_t KEYLIMIT = 100000000;

// One item of a script: a kind and one number.
struct item {
  enum kind : std::uint8_t {
    key,   // value: the code
    ext,   // value: the scan code that follows a 0
    wait,  // value: milliseconds
    snap,  // value: which of the list's prefixes
    polls, // value: keyboard checks that find no key before the next key is handed over
    undo,  // the last step taken back
    redo,  // the last step taken back brought back
    printer, // value: the status byte a printer gave to a status or byte, when the script was recorded
    times, // (inside a list) the group that follows comes value times...
    span,  // (inside a list) ...and is value bytes long
  } what = key;
  std::uint32_t value = 0;
};

// Where a walk through a list has come: the offset of the next item, and within a repeated group
// the copies still to come.
struct cursor {
  std::size_t at = 0;
  std::size_t start = 0, end = 0;  // the group being repeated
  std::uint32_t left = 0;          // copies of it still to give, this one included; 0 outside a group
};

// The items of a script in a few bytes each (a kind byte, then the value seven bits a byte), so a
// long script costs about two bytes a key; a repetition is held once with its count, so memory
// follows the script's size, not the number of keys it repeats to.
class list {
 public:
  void add(item it);
  // The items added since offset from (holding keys keys) come times more times.
  void repeat(std::size_t from, std::size_t keys, long times);
  std::size_t end() const { return bytes.size(); }
  // The item where c is, which moves past it; false at the end.
  bool get(cursor& c, item& it) const;
  std::size_t keys = 0;               // key and ext items added
  std::vector<std::string> prefixes;  // of the snaps, in order
 private:
  std::vector<std::uint8_t> bytes;
};

// Parses one line of a script, with its line end if it has one, adding its items. On failure returns
// false with error as "LINE: what is wrong".
bool parseline(std::string_view text, int line, list& items, std::string& error);

// Parses a whole script, line by line.
bool parse(std::string_view text, list& items, std::string& error);

// The token that names the key of these codes: a name, a character, a string-safe form, or ext:N / code:N.
std::string token(const std::vector<std::uint8_t>& codes);

}  // namespace script
