// Parsing and writing key scripts: names, characters, quoted strings, code:N, ext:N, *N repetition,
// wait:MS, polls:N, snap:PREFIX, printer:S, Undo and Redo, with # comments.
#include "host/script.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include "pc/keyboard.h"

namespace script {

namespace {

// A whole number, decimal or 0x hexadecimal, within 0..max.
bool number(const std::string& s, long max, long& value) {
  // The limit of nine digits counts leading zeros and keeps the conversion in range: nine decimal
  // digits fit a 32-bit long, and where nine hexadecimal ones do not, strtol gives LONG_MAX, above
  // every max passed here. A bare "0x" is too short to count as hexadecimal and fails as decimal
  // on its x.
  if (s.empty()) return false;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  const std::string digits = hex ? s.substr(2) : s;
  if (digits.empty() || digits.size() > 9) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  value = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
  return value <= max;
}

// Matches without regard to case, and leaves key untouched when no name fits, so parseline can go
// on to try its other forms.
bool keyword(const std::string& word, item& key) {
  for (const pc::namedkey& n : pc::namedkeys)
    if (strcasecmp(word.c_str(), n.name) == 0) {
      key = {n.extended ? item::ext : item::key, n.code};
      return true;
    }
  return false;
}

// The offending word in an error message, cut short when it is long.
std::string quote(std::string_view word) {
  constexpr std::size_t most = 40;
  return word.size() <= most ? std::string(word) : std::string(word.substr(0, most)) + "...";
}

}  // namespace

// The value goes out low seven bits first, with the high bit set on each byte but the last: 300
// becomes 0xAC 0x02, and 0 still takes one byte. decode reads the same layout back.
void list::add(item it) {
  bytes.push_back(it.what);
  std::uint32_t v = it.value;
  while (v >= 0x80) {
    bytes.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  bytes.push_back(static_cast<std::uint8_t>(v));
  if (it.what == item::key || it.what == item::ext) keys++;
}

// With A*3 the two bytes of A are lifted out and put back behind the headers times 3 and span 2,
// and keys goes from 1 to 3. The group must hold no repetition of its own, since a cursor keeps
// track of just one group; parseline passes the items of a single token.
void list::repeat(std::size_t from, std::size_t n, long times) {
  // The group goes behind a header of its count and length: a token repeated a million times is a
  // few bytes.
  const std::vector<std::uint8_t> group(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end());
  // Already includes the first copy's keys, so only the further copies are added below.
  const std::size_t before = keys;
  bytes.resize(from);
  add({item::times, static_cast<std::uint32_t>(times + 1)});
  add({item::span, static_cast<std::uint32_t>(group.size())});
  bytes.insert(bytes.end(), group.begin(), group.end());
  keys = before + n * static_cast<std::size_t>(times);
}

namespace {

// Has no bounds check: at must stand on a kind byte that add wrote, and is left on the next one.
item decode(const std::vector<std::uint8_t>& bytes, std::size_t& at) {
  item it;
  it.what = static_cast<item::kind>(bytes[at++]);
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = bytes[at++];
    it.value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) break;
  }
  return it;
}

}  // namespace

bool list::get(cursor& c, item& it) const {
  for (;;) {
    // This test comes before the end-of-list test because a group may be the last thing in the
    // list: its further copies would otherwise be lost. When left reaches 0, at stays at the
    // group's end, where the next item begins. An empty group just counts down here.
    if (c.left && c.at >= c.end) {  // a copy of the group is over
      if (--c.left) c.at = c.start;
      continue;
    }
    if (c.at >= bytes.size()) return false;
    const item next = decode(bytes, c.at);
    if (next.what != item::times) {
      it = next;
      return true;
    }
    // A span always follows a times, as repeat writes them together, so neither header reaches the
    // caller.
    const item length = decode(bytes, c.at);
    c.start = c.at;
    c.end = c.at + length.value;
    c.left = next.value;
    if (!c.left) c.at = c.end;
  }
}

// Items of the tokens before a faulty one stay in the list when this fails.
bool parseline(std::string_view text, int line, list& items, std::string& error) {
  std::size_t i = 0;
  auto fail = [&](const std::string& what) {
    error = std::to_string(line) + ": " + what;
    return false;
  };
  auto toomany = [] { return "too many keys (limit " + std::to_string(KEYLIMIT) + ")"; };
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      i++;
      continue;
    }
    // A # starts a comment only where a token would start; inside a word or a string it is an
    // ordinary character.
    if (c == '#') break;
    // One token: a quoted string (which may hold blanks) or a run of non-blanks, then an optional *N.
    // A string's keys are its characters; another token is one key, kept as its item.
    std::string chars;
    item one;
    std::string_view word;
    const bool string = c == '"';
    auto run = [&] {
      const std::size_t from = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) i++;
      return text.substr(from, i - from);
    };
    if (string) {
      i++;
      bool closed = false;
      while (i < text.size()) {
        char d = text[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d == '\n') return fail("string not closed before the end of the line");
        if (d == '\\') {
          if (i >= text.size() || (text[i] != '"' && text[i] != '\\'))
            return fail("only \\\" and \\\\ may follow a backslash in a string");
          d = text[i++];
        }
        // Checked at each character, so an overlong string stops before it grows past the limit.
        // items.keys carries over from line to line, which makes the limit one for the whole
        // script.
        if (chars.size() >= KEYLIMIT - items.keys) return fail(toomany());
        chars += d;
      }
      if (!closed) return fail("string not closed before the end of the script");
      // Only text touching the closing quote belongs to the string; after a blank, *3 would be a
      // token of its own.
      word = run();
      if (!word.empty() && word[0] != '*') return fail("unexpected text after string: " + quote(word));
    } else {
      word = run();
      std::string_view base = word, rest;
      if (word.size() > 1) {
        // The last star splits the word, and never one in first place: * alone is the star key,
        // and **3 is that key three times.
        const std::size_t star = word.rfind('*');
        if (star != std::string_view::npos && star > 0) {
          base = word.substr(0, star);
          rest = word.substr(star);
        }
      }
      word = rest;
      const std::string name(base);
      long v = 0;
      // Tested before the names, so 5 is the character 5. The cast to an unsigned byte keeps
      // characters above 127 from turning into huge values.
      if (base.size() == 1) {
        one = {item::key, static_cast<std::uint8_t>(base[0])};
      } else if (strcasecmp(name.c_str(), "Undo") == 0 || strcasecmp(name.c_str(), "Redo") == 0) {
        one = {strcasecmp(name.c_str(), "Undo") == 0 ? item::undo : item::redo, 0};
      } else if (keyword(name, one)) {
      } else if (strncasecmp(name.c_str(), "code:", 5) == 0) {
        if (!number(name.substr(5), 255, v)) return fail("code:N needs a number 0-255: " + quote(base));
        one = {item::key, static_cast<std::uint32_t>(v)};
      } else if (strncasecmp(name.c_str(), "ext:", 4) == 0) {
        if (!number(name.substr(4), 255, v)) return fail("ext:N needs a number 0-255: " + quote(base));
        one = {item::ext, static_cast<std::uint32_t>(v)};
      } else if (strncasecmp(name.c_str(), "printer:", 8) == 0) {
        if (!number(name.substr(8), 255, v)) return fail("printer:S needs a status byte 0-255: " + quote(base));
        one = {item::printer, static_cast<std::uint32_t>(v)};
      } else if (strncasecmp(name.c_str(), "wait:", 5) == 0) {
        if (!rest.empty()) return fail("wait:MS takes no repetition");
        if (!number(name.substr(5), 100000000, v))
          return fail("wait:MS needs a number of milliseconds: " + quote(base));
        // Added at once, past the repetition and key count below, which do not apply to it.
        items.add({item::wait, static_cast<std::uint32_t>(v)});
        continue;
      } else if (strncasecmp(name.c_str(), "polls:", 6) == 0) {
        if (!rest.empty()) return fail("polls:N takes no repetition");
        if (!number(name.substr(6), 100000000, v)) return fail("polls:N needs a number of polls: " + quote(base));
        items.add({item::polls, static_cast<std::uint32_t>(v)});
        continue;
      } else if (strncasecmp(name.c_str(), "snap:", 5) == 0) {
        if (!rest.empty()) return fail("snap:PREFIX takes no repetition");
        if (base.size() == 5) return fail("snap:PREFIX needs a prefix");
        // The index is taken before the prefix is pushed, so it is the place the prefix is about
        // to get.
        items.add({item::snap, static_cast<std::uint32_t>(items.prefixes.size())});
        items.prefixes.push_back(name.substr(5));
        continue;
      } else {
        return fail("unknown key: " + quote(base));
      }
    }
    long times = 1;
    if (!word.empty() && !number(std::string(word.substr(1)), 1000000, times))
      return fail("repetition needs *N with N a number up to 1000000: " + quote(word));
    // Undo and Redo repeat as items of their own and hold no key.
    const bool onekey = one.what == item::key || one.what == item::ext;
    // Keys in one copy of the token: "ab"*3 has 2 here and needs room for 6.
    const std::size_t each = string ? chars.size() : onekey ? 1 : 0;
    // Tested before anything of this token is added.
    if (each * static_cast<std::size_t>(times) > KEYLIMIT - items.keys) return fail(toomany());
    const std::size_t from = items.end();
    if (!string) items.add(one);
    for (char d : chars) items.add({item::key, static_cast<std::uint8_t>(d)});
    // One copy is in the list already, so repeat is asked for the others.
    if (times > 1) items.repeat(from, each, times - 1);
  }
  return true;
}

// Each line is passed with its line end, so a string left open is reported on its own line. An
// empty text succeeds and adds nothing.
bool parse(std::string_view text, list& items, std::string& error) {
  int line = 1;
  for (std::size_t at = 0; at < text.size(); line++) {
    std::size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (!parseline(text.substr(at, end - at), line, items, error)) return false;
    at = end;
  }
  return true;
}

// Names come before characters. A # or " is written as code:35 or code:34, since parseline would
// take the bare character for a comment or a string. No codes at all count as code 0.
std::string token(const std::vector<std::uint8_t>& codes) {
  if (codes.size() == 2 && codes[0] == 0) {
    for (const pc::namedkey& n : pc::namedkeys)
      if (n.extended && n.code == codes[1]) return n.name;
    return "ext:" + std::to_string(codes[1]);
  }
  const std::uint8_t c = codes.empty() ? 0 : codes[0];
  for (const pc::namedkey& n : pc::namedkeys)
    if (!n.extended && n.code == c) return n.name;
  if (c > 32 && c < 127 && c != '#' && c != '"') return std::string(1, static_cast<char>(c));
  return "code:" + std::to_string(c);
}

}  // namespace script
