// The moves on a session's tape: answers folded as they come, steps taken back and brought back.
#include "journal/tape.h"
#include "host/names.h"
#include <algorithm>
#include <string>

namespace journal {

void addanswer(session& s, pc::service what, int result, const std::uint8_t* bytes, int count, std::size_t fixed) {
  std::vector<event>& tape = s.tape;
  if ((what == pc::service::print || what == pc::service::write) && tape.size() > fixed && !tape.back().key &&
      tape.back().s == what &&
      tape.back().result == result && tape.back().repeat < 1000000000) {
    tape.back().repeat++;
    return;
  }
  event e;
  e.key = false;
  e.s = what;
  e.result = result;
  if (bytes && count > 0) e.bytes.assign(bytes, bytes + count);
  tape.push_back(std::move(e));
}

void mark(session& s, std::size_t begin, std::size_t end) {
  if (!s.marks.empty()) s.redos.clear();
  s.marks.push_back(end);
  s.begins.push_back(begin);
}

bool cutback(session& s) {
  if (s.marks.size() < 2 || s.begins.size() != s.marks.size()) return false;
  const std::size_t from = s.marks[s.marks.size() - 2], to = s.marks.back();
  const std::size_t begin = std::clamp(s.begins.back(), from, to);
  undone u;
  u.events.assign(s.tape.begin() + static_cast<std::ptrdiff_t>(from), s.tape.begin() + static_cast<std::ptrdiff_t>(to));
  u.begin = begin - from;
  s.redos.push_back(std::move(u));
  s.tape.resize(begin);
  s.marks.pop_back();
  s.begins.pop_back();
  return true;
}

bool bringback(session& s) {
  if (s.redos.empty() || s.marks.empty()) return false;
  const std::size_t from = s.marks.back();
  if (s.tape.size() < from) return false;
  s.tape.resize(from);
  const undone& u = s.redos.back();
  s.tape.insert(s.tape.end(), u.events.begin(), u.events.end());
  s.begins.push_back(from + u.begin);
  s.redos.pop_back();
  s.marks.push_back(s.tape.size());
  return true;
}

bool unsaved(const session& s, saving& f) {
  for (; f.upto < s.tape.size(); f.upto++) {
    const event& e = s.tape[f.upto];
    if (e.key) continue;
    if (e.s == pc::service::create) {
      f.picture = e.result >= 0 && names::kindof(std::string(e.bytes.begin(), e.bytes.end())) == names::picture;
    } else if (e.s == pc::service::close && f.picture) {
      if (e.result == 0) f.saved = f.upto + 1;
      f.picture = false;
    }
  }
  return s.marks.size() > 1 && s.marks.back() > f.saved;
}

bool unsaved(const session& s) {
  saving f;
  return unsaved(s, f);
}

std::size_t keysbefore(const session& s, std::size_t at) {
  std::size_t keys = 0;
  for (std::size_t i = 0; i < at && i < s.tape.size(); i++) keys += s.tape[i].key;
  return keys;
}

}  // namespace journal
