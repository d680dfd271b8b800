// Writing key scripts and reading journals back.
#include "journal/text.h"
#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>
#include "host/script.h"
#include "journal/ondisk.h"

namespace text {

namespace {

constexpr std::array<const char*, 7> servicenames = {"open", "pdef", "create", "read", "write", "close", "print"};

// Bytes shorter than this are written whole each time: a hash would be longer than they are.
constexpr std::size_t NAMED = 32;

std::string hex(const std::uint8_t* bytes, std::size_t count) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(count * 2);
  for (std::size_t i = 0; i < count; i++) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

std::string hex64(std::uint64_t v) {
  std::uint8_t b[8];
  for (int i = 0; i < 8; i++) b[i] = static_cast<std::uint8_t>(v >> (56 - 8 * i));
  return hex(b, 8);
}

bool hexbytes(const std::string& text, std::vector<std::uint8_t>& out) {
  if (text.size() % 2) return false;
  out.clear();
  out.reserve(text.size() / 2);
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return true;
}

bool integer(const std::string& text, long lo, long hi, long& value) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == 0 && value >= lo && value <= hi;
}

// The contents a journal being read has held whole so far, by hash.
using named = std::unordered_map<std::uint64_t, journal::content>;

// One "#= ..." line: an answer or a mark. An answer's bytes are written whole (HEX), whole with
// their hash (=HASH HEX, the first time), or as the hash of bytes written before (=HASH).
bool answer(const std::string& line, journal::session& s, named& held) {
  std::vector<std::string> words;
  for (std::size_t i = 3; i < line.size();) {
    const std::size_t j = std::min(line.find(' ', i), line.size());
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  if (!words.empty() && words[0] == "mark" && words.size() <= 2) {
    const std::size_t end = s.tape.size(), before = s.marks.empty() ? end : s.marks.back();
    if (end < before) return false;
    long back = static_cast<long>(end - before);
    if (words.size() == 2 && (!integer(words[1], 0, 2000000000, back) || static_cast<std::size_t>(back) > end - before))
      return false;
    journal::mark(s, end - static_cast<std::size_t>(back), end);
    return true;
  }
  if (words.size() < 2 || words.size() > 4) return false;
  journal::event e;
  e.key = false;
  const auto named = std::find(servicenames.begin(), servicenames.end(), words[0]);
  if (named == servicenames.end()) return false;
  e.s = static_cast<pc::service>(named - servicenames.begin());
  long v = 0;
  if (!integer(words[1], -1000000, 1000000000, v)) return false;
  e.result = static_cast<int>(v);
  std::size_t next = 2;
  if (next < words.size() && words[next][0] == '*') {
    if (!integer(words[next].substr(1), 2, 1000000000, v)) return false;
    e.repeat = static_cast<int>(v);
    next++;
  }
  bool hashed = false;
  std::uint64_t h = 0;
  if (next < words.size() && words[next][0] == '=') {
    std::vector<std::uint8_t> b;
    if (words[next].size() != 17 || !hexbytes(words[next].substr(1), b)) return false;
    for (std::uint8_t v : b) h = h << 8 | v;
    hashed = true;
    next++;
  }
  if (next < words.size()) {
    std::vector<std::uint8_t> b;
    if (!hexbytes(words[next++], b)) return false;
    if (hashed && journal::hash(b.data(), b.size()) != h) return false;  // the bytes are not those it names
    e.bytes = journal::hold(b.data(), b.size());
    if (hashed) held[h] = e.bytes;
  } else if (hashed) {
    const auto it = held.find(h);
    if (it == held.end()) return false;
    e.bytes = it->second;
  }
  if (next != words.size()) return false;
  if (e.s == pc::service::read && e.result > 0 && e.bytes.size() != static_cast<std::size_t>(e.result)) return false;
  s.tape.push_back(std::move(e));
  return true;
}

// One line of script: keys with their waits and polls, Undo, Redo. A wait or a count of polls goes
// with the next key, on this line or a later one.
bool keys(const std::string& line, journal::session& s, std::uint64_t& wait, int& polls) {
  // A journal writes every key as one token: no strings, no repetitions.
  for (std::size_t i = 0; i < line.size(); i++)
    if (line[i] == '"' || (line[i] == '*' && ((i > 0 && line[i - 1] != ' ') || (i + 1 < line.size() && line[i + 1] != ' '))))
      return false;
  script::list items;
  std::string error;
  if (!script::parseline(line, 1, items, error)) return false;
  script::item it;
  for (script::cursor at; items.get(at, it);) {
    if (it.what == script::item::wait) {
      wait += it.value;
    } else if (it.what == script::item::polls) {
      polls = static_cast<int>(it.value);
    } else if (it.what == script::item::undo || it.what == script::item::redo) {
      std::size_t low = s.marks.empty() ? 0 : s.marks.back();
      if (it.what == script::item::undo ? journal::cutback(s) : journal::bringback(s)) {
        low = std::min(low, s.tape.size());
        for (journal::checkpointline& c : s.checkpoints) c.cut = c.cut || c.at > low;
      }
    } else if (it.what == script::item::key || it.what == script::item::ext) {
      journal::event e;
      const bool ext = it.what == script::item::ext;
      e.n = ext ? 2 : 1;
      e.codes = ext ? std::array<std::uint8_t, 2>{0, static_cast<std::uint8_t>(it.value)}
                    : std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(it.value), 0};
      e.polls = polls;
      e.wait = wait;
      polls = 0;
      wait = 0;
      s.tape.push_back(std::move(e));
    } else {
      return false;  // a snap: no journal writes one
    }
  }
  return true;
}

}  // namespace

// "#= mark" alone: the step began where the step before it ended, as every step did before steps
// began at the loop's last rest with no point pending; else "#= mark N", N events before its end.
std::string markline(const journal::session& s, std::size_t i) {
  const std::size_t end = s.marks[i], begin = i < s.begins.size() ? s.begins[i] : end;
  if (i == 0 || begin == s.marks[i - 1]) return "#= mark\n";
  return "#= mark " + std::to_string(end - begin) + "\n";
}
const char* const heading =
    "# A Tintora session journal: the keys (play them back with tintora-replay), the steps and what\n"
    "# the disk and the printers answered (#= lines, for bringing the session back).\n";

const char* const UNSAVED = "#= unsaved ";

std::string keyline(const std::uint8_t* codes, int n, std::uint64_t wait, int polls) {
  std::string line;
  for (std::uint64_t w = wait; w; w -= std::min(w, LONGEST)) line += "wait:" + std::to_string(std::min(w, LONGEST)) + "\n";
  if (polls) line += "polls:" + std::to_string(polls) + " ";
  return line + script::token(std::vector<std::uint8_t>(codes, codes + n)) + "\n";
}

std::string answerline(const journal::event& e, contents& written) {
  std::string line = "#= " + std::string(servicenames[static_cast<int>(e.s)]) + " " + std::to_string(e.result);
  if (e.repeat > 1) line += " *" + std::to_string(e.repeat);
  if (e.bytes.size() >= NAMED) {
    const std::uint64_t h = journal::hash(e.bytes);
    const auto it = written.written.find(h);
    if (it != written.written.end() && it->second == e.bytes.id) return line + " =" + hex64(h) + "\n";
    // Two contents of one hash: the second is written whole each time, never named.
    if (it == written.written.end()) {
      written.written.emplace(h, e.bytes.id);
      line += " =" + hex64(h);
    }
  }
  if (!e.bytes.empty()) line += " " + hex(e.bytes.data(), e.bytes.size());
  return line + "\n";
}

bool parse(const std::string& text, journal::session& s, std::string& problem, std::size_t* whole) {
  s = journal::session();
  if (whole) *whole = 0;
  named held;
  std::uint64_t wait = 0;
  int polls = 0;
  int number = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = text.find('\n', i);
    number++;
    if (end == std::string::npos) {
      problem = "its last line (" + std::to_string(number) + ") was cut off";
      break;
    }
    std::string line = text.substr(i, end - i);
    i = end + 1;
    // The session core's own lines: its checkpoints, read once the whole tape is, and what it last
    // found of the picture's saving (journal/ondisk.h, journal/session.cpp).
    bool ok = true;
    if (ondisk::ischeckpoint(line)) s.checkpoints.push_back({number, s.tape.size(), false, std::move(line)});
    else if (line.rfind(UNSAVED, 0) != 0)
      ok = line.rfind("#=", 0) == 0 ? answer(line, s, held) : line.empty() || line[0] == '#' || keys(line, s, wait, polls);
    if (!ok) {
      problem = "line " + std::to_string(number) + " is damaged";
      break;
    }
    if (whole && wait == 0 && polls == 0) *whole = i;
  }
  return !s.tape.empty();
}

}  // namespace text
