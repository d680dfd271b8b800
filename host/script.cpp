// Parsing and writing key scripts: names, characters, quoted strings, code:N, ext:N, *N repetition,
// wait:MS and snap:PREFIX, with # comments.
#include "host/script.h"
#include <cctype>
#include <cstdlib>
#include <strings.h>
#include "pc/keyboard.h"

namespace script {

namespace {

// A whole number, decimal or 0x hexadecimal, within 0..max.
bool number(const std::string& s, long max, long& value) {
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

bool keyword(const std::string& word, std::vector<std::uint8_t>& codes) {
  for (const pc::namedkey& n : pc::namedkeys)
    if (strcasecmp(word.c_str(), n.name) == 0) {
      codes = n.extended ? std::vector<std::uint8_t>{0, n.code} : std::vector<std::uint8_t>{n.code};
      return true;
    }
  return false;
}

}  // namespace

bool parse(const std::string& text, std::vector<item>& items, std::string& error) {
  int line = 1;
  std::size_t i = 0;
  auto fail = [&](const std::string& what) {
    error = std::to_string(line) + ": " + what;
    return false;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      line++;
      i++;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      i++;
      continue;
    }
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') i++;
      continue;
    }
    // One token: a quoted string (which may hold blanks) or a run of non-blanks, then an optional *N.
    std::vector<std::vector<std::uint8_t>> keys;
    std::string word;
    if (c == '"') {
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
        keys.push_back({static_cast<std::uint8_t>(d)});
      }
      if (!closed) return fail("string not closed before the end of the script");
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
      if (!word.empty() && word[0] != '*') return fail("unexpected text after string: " + word);
    } else {
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) word += text[i++];
      std::string base = word, rest;
      if (word.size() > 1) {
        const std::size_t star = word.rfind('*');
        if (star != std::string::npos && star > 0) {
          base = word.substr(0, star);
          rest = word.substr(star);
        }
      }
      word = rest;
      std::vector<std::uint8_t> codes;
      long v = 0;
      if (base.size() == 1) {
        codes = {static_cast<std::uint8_t>(base[0])};
      } else if (keyword(base, codes)) {
      } else if (strncasecmp(base.c_str(), "code:", 5) == 0) {
        if (!number(base.substr(5), 255, v)) return fail("code:N needs a number 0-255: " + base);
        codes = {static_cast<std::uint8_t>(v)};
      } else if (strncasecmp(base.c_str(), "ext:", 4) == 0) {
        if (!number(base.substr(4), 255, v)) return fail("ext:N needs a number 0-255: " + base);
        codes = {0, static_cast<std::uint8_t>(v)};
      } else if (strncasecmp(base.c_str(), "wait:", 5) == 0) {
        if (!rest.empty()) return fail("wait:MS takes no repetition");
        if (!number(base.substr(5), 100000000, v)) return fail("wait:MS needs a number of milliseconds: " + base);
        item w;
        w.what = item::wait;
        w.ms = static_cast<int>(v);
        w.line = line;
        items.push_back(w);
        continue;
      } else if (strncasecmp(base.c_str(), "snap:", 5) == 0) {
        if (!rest.empty()) return fail("snap:PREFIX takes no repetition");
        if (base.size() == 5) return fail("snap:PREFIX needs a prefix");
        item s;
        s.what = item::snap;
        s.prefix = base.substr(5);
        s.line = line;
        items.push_back(s);
        continue;
      } else {
        return fail("unknown key: " + base);
      }
      keys.push_back(codes);
    }
    long times = 1;
    if (!word.empty() && !number(word.substr(1), 1000000, times))
      return fail("repetition needs *N with N a number up to 1000000: " + word);
    for (long k = 0; k < times; k++)
      for (const auto& codes : keys) {
        item key;
        key.codes = codes;
        key.line = line;
        items.push_back(key);
      }
  }
  return true;
}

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
