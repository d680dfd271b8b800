// Checkpoints in the journal on disk: now and then the session core writes the latest checkpoint of
// the program (journal/rerun.h) as a "#= checkpoint" line, so that a session brought back runs again
// only from the last one instead of from power-on. A line holds the checkpoint's bytes, most often
// as their difference from the line before (the picture changes a little at a time), in runs and
// base 64; a hash of those bytes, so that a damaged line is found out; and a hash of the session's
// tape up to the checkpoint, so that one that does not belong to the session it lies in is too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "journal/tape.h"

namespace ondisk {

// The hash of a tape: from the hash of the events before, the hash with one more.
constexpr std::uint64_t SEED = 0x9E3779B97F4A7C15ull;
std::uint64_t mix(std::uint64_t h, const journal::event& e);
// Of the first at events of s.
std::uint64_t tapehash(const journal::session& s, std::size_t at);

// The line of a checkpoint at tape position at, the tape's hash there, its bytes, and the bytes of
// the line written before it (empty: the first, which stands alone). full: the line stands alone
// anyway, so that one damaged line spoils only those up to the next that does.
std::string line(std::size_t at, std::uint64_t tape, const std::string& bytes, const std::string& before, bool full);

// Reads a line back (all of it, from "#= checkpoint"), given the bytes of the line before it in the
// journal as read back (empty when there was none, or it was damaged). False when it is damaged
// or needs a line before it that could not be read.
bool read(const std::string& text, const std::string& before, std::size_t& at, std::uint64_t& tape, std::string& bytes);

// Whether a journal's line is one of these.
bool ischeckpoint(const std::string& line);

}  // namespace ondisk
