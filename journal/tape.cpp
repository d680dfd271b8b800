// The moves on a session's tape: answers folded as they come, steps taken back and brought back.
#include "journal/tape.h"
#include "host/names.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace journal {

namespace {

// Every distinct content held, by id (0 is none), and the ids by hash.
std::vector<std::vector<std::uint8_t>>& pool() {
  // Entry 0 is an empty placeholder, so no real content ever gets id 0, which means none.
  static std::vector<std::vector<std::uint8_t>> p(1);
  return p;
}
std::unordered_multimap<std::uint64_t, std::uint32_t> byhash;

// Byte 0 lands in the lowest bits, so 01 02 gives 0x0201 on any machine; n may be at most 8, or
// the shift would pass the word's width.
std::uint64_t word(const std::uint8_t* b, std::size_t n) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < n; i++) w |= static_cast<std::uint64_t>(b[i]) << (8 * i);
  return w;
}

}  // namespace

const std::uint8_t* content::data() const { return id ? pool()[id].data() : nullptr; }
std::size_t content::size() const { return id ? pool()[id].size() : 0; }

// Eight bytes at a time, each word mixed in by a multiply and a shift: fast enough to hash every
// read of a large picture, and the same on every machine whatever its byte order.
std::uint64_t hash(const std::uint8_t* bytes, std::size_t count) {
  // The count is mixed in first, so that contents differing only in zero bytes at the end start
  // from different values.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ count;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    h = (h ^ word(bytes + i, 8)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  h = (h ^ word(bytes + i, count - i)) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

std::uint64_t hash(content c) { return hash(c.data(), c.size()); }

content hold(const std::uint8_t* bytes, std::size_t count) {
  if (!bytes || count == 0) return {};
  const std::uint64_t h = hash(bytes, count);
  auto& p = pool();
  // Equal hashes only nominate candidates; size and bytes decide, so two contents share an id only
  // when they are identical.
  for (auto [it, end] = byhash.equal_range(h); it != end; ++it)
    if (p[it->second].size() == count && std::memcmp(p[it->second].data(), bytes, count) == 0) return {it->second};
  p.emplace_back(bytes, bytes + count);
  const auto id = static_cast<std::uint32_t>(p.size() - 1);
  byhash.emplace(h, id);
  return {id};
}

void release() {
  // Entry 0 stays for the next session, while any other id still kept somewhere would now point
  // past the pool.
  pool().resize(1);
  pool().shrink_to_fit();
  byhash.clear();
}

void addanswer(session& s, pc::service what, int result, const std::uint8_t* bytes, int count, std::size_t fixed) {
  reel& tape = s.tape;
  // With 5 events and fixed at 5, the last one is already written out, so a new event starts. The
  // repeat limit is also the largest count the journal reader accepts.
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
  if (bytes && count > 0) e.bytes = hold(bytes, static_cast<std::size_t>(count));
  tape.push_back(std::move(e));
}

void mark(session& s, std::size_t begin, std::size_t end) {
  // The first mark is the starting rest and ends no step; any later one is new work, which makes
  // the steps taken back obsolete.
  if (!s.marks.empty()) s.redos.clear();
  s.marks.push_back(end);
  s.begins.push_back(begin);
}

bool cutback(session& s) {
  if (s.marks.size() < 2 || s.begins.size() != s.marks.size()) return false;
  const std::size_t from = s.marks[s.marks.size() - 2], to = s.marks.back();
  // With marks 4 and 10 and begin 6, events 4 to 9 are kept for redo with begin 2, and the tape is
  // cut to 6, leaving events 4 and 5.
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
  // A shorter tape would be padded with default events by the resize below.
  if (s.tape.size() < from) return false;
  s.tape.resize(from);
  const undone& u = s.redos.back();
  s.tape.insert(s.tape.end(), u.events.begin(), u.events.end());
  s.begins.push_back(from + u.begin);
  s.redos.pop_back();
  // Pushed directly, since mark() would clear the redo steps still waiting.
  s.marks.push_back(s.tape.size());
  return true;
}

bool unsaved(const session& s, saving& f) {
  for (; f.upto < s.tape.size(); f.upto++) {
    const event& e = s.tape[f.upto];
    if (e.key) continue;
    if (e.s == pc::service::create) {
      f.picture = e.result >= 0 && names::kindof(std::string(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size())) == names::picture;
    } else if (e.s == pc::service::close && f.picture) {
      // A close that failed leaves the earlier save position standing.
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

// A position past the end counts the whole tape.
std::size_t keysbefore(const session& s, std::size_t at) {
  std::size_t keys = 0;
  for (std::size_t i = 0; i < at && i < s.tape.size(); i++) keys += s.tape[i].key;
  return keys;
}

}  // namespace journal
