// A session as its journal holds it: what the program took in, in order (its keys, and the answers
// of the disk and the printers), the places where its steps ended, and the steps taken back that redo
// can bring back. Plain data, with the moves of undo and redo on it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>
#include "pc/listen.h"

namespace journal {

// The bytes an answer carried (a read's bytes, a new file's name), held once for each distinct
// content however often the program read it: a picture loaded a hundred times is in memory once.
struct content {
  std::uint32_t id = 0;  // 0: none
  const std::uint8_t* data() const;
  std::size_t size() const;
  bool empty() const { return size() == 0; }
};
// The content of those bytes, found by its hash among those held or held from now on.
content hold(const std::uint8_t* bytes, std::size_t count);
// The hash that names a content in a journal's text.
std::uint64_t hash(const std::uint8_t* bytes, std::size_t count);
std::uint64_t hash(content c);
// Every content goes: called when a new session replaces the old and nothing holds any.
void release();

// One thing the program took in: a key (both codes of an extended key), or one answer of a service.
struct event {
  std::uint64_t wait = 0;              // key: program clock passed since the key before
  int polls = 0;                       // key: kbhit calls that found nothing since the key before
  int result = 0;                      // answer
  int repeat = 1;                      // answer: given this many times in a row (printer statuses)
  content bytes;                       // answer
  bool key = true;
  std::uint8_t n = 0;                  // key: 1 code, or 2 (0 and a scan code)
  std::array<std::uint8_t, 2> codes{};
  pc::service s = pc::service::open;   // answer
};

// A tape: a deque, so that a session of millions of events grows without being copied whole.
using reel = std::deque<event>;

// A step taken back: what the tape held from the end of the step before to the step's own end, and
// where in that the step began (the keys before it, moves and the like, are no step of their own).
struct undone {
  reel events;
  std::size_t begin = 0;
};

// A checkpoint line of a journal read back (journal/ondisk.h), left to the session core to read:
// its line number, the tape's length there, and its text.
struct checkpointline {
  int line = 0;
  std::size_t at = 0;
  bool cut = false;  // an undo after it cut the tape short of at: it is no longer on the session's way
  std::string text;
};

// The steps: step i (from 1) ended at the command loop's rest at tape position marks[i] and began
// at begins[i], the loop's last rest with no point pending before its first key; marks[0] and
// begins[0] are the first rest. Undo goes back to where the step began, redo to where it ended.
struct session {
  reel tape;
  std::vector<std::size_t> marks;
  std::vector<std::size_t> begins;
  std::vector<undone> redos;  // the last taken back on top
  std::vector<checkpointline> checkpoints;  // as read, in order
};

// A step ends at tape position end, having begun at begin: every step has ended since the last mark.
void mark(session& s, std::size_t begin, std::size_t end);

// Adds an answer. A printer status or a write's count that repeats the answer before it (a printer
// waiting, a save's records) is folded into it, unless that one lies before fixed (written out
// already).
void addanswer(session& s, pc::service what, int result, const std::uint8_t* bytes, int count, std::size_t fixed);

// The last step goes onto the redo stack; the session goes back to where the step began. False when
// there is no step to take back.
bool cutback(session& s);
// The step on top of the redo stack follows the end of the step before again, whatever came after
// that going; the session goes to where the step ended. False when there is none.
bool bringback(session& s);

// Whether the session has steps after its last picture save (a new picture file that closed whole).
bool unsaved(const session& s);
// The same, followed along a growing tape: f holds what was found up to f.upto, so each call reads
// only what came since (a tape cut short, by undo say, wants a new f).
struct saving {
  std::size_t upto = 0;
  std::size_t saved = 0;  // where the last save ended
  bool picture = false;   // a picture file is being written
};
bool unsaved(const session& s, saving& f);

// How many keys the tape holds before position at.
std::size_t keysbefore(const session& s, std::size_t at);

}  // namespace journal
