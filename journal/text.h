// A session as text: the one writer of the key script that tintora-replay runs (used by recordings and
// journals alike) and the reader of journals. A journal is such a script, with the places where steps
// ended and the answers of the disk and the printers in "#=" comment lines.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include "journal/tape.h"

namespace text {

// The longest wait:MS a script takes: a longer wait is written as several.
constexpr std::uint64_t LONGEST = 100000000;

// The lines of one key (n codes: 1, or 0 and a scan code): the program clock passed since the key
// before, as wait:MS lines, then polls:N when N keyboard checks found nothing before it, then its token.
std::string keyline(const std::uint8_t* codes, int n, std::uint64_t wait, int polls);
// What a journal's text holds so far of the bytes of answers: the contents it has written out whole,
// by hash, so that each is written once and named by its hash after that.
struct contents {
  std::unordered_map<std::uint64_t, std::uint32_t> written;
};
// The line of one answer (its bytes written whole the first time, named by hash after that, in
// written), and the line of the end of step i of s (marks[i] and begins[i], see
// journal/tape.h), written where the tape reaches marks[i].
std::string answerline(const journal::event& e, contents& written);
std::string markline(const journal::session& s, std::size_t i);
// The start of the line the session core writes whenever whether the picture has changes not saved
// changes, with 1 or 0 after it: the end of a journal then says so without the rest being read.
extern const char* const UNSAVED;
// The first lines of a journal.
extern const char* const heading;

// Reads a journal's text into s, up to any damage. False when it holds nothing; problem says what was
// damaged, and where, when not all of it could be read. whole, when given, is how many bytes from
// the start held whole lines read with nothing pending (no wait or polls waiting for their key).
bool parse(const std::string& text, journal::session& s, std::string& problem, std::size_t* whole = nullptr);

}  // namespace text
