// Running the program again on a session's tape: a stand-in for the front end and the host serves
// the keys and the answers the tape holds, from power-on, so the program comes to the very state it
// had and nothing outside the screen happens twice. Checkpoints of the PC and the program's globals,
// taken now and then where the line-mode loop rests with no point pending, let a run again skip to
// the last one before where it is going: the program's first rest is such a rest, so there the
// checkpoint is put in place and the run goes on from it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "journal/tape.h"

namespace rerun {

// Called by the session core at power-on: the program takes its keys and answers from the tape of s
// until it is used up (then wentlive), starting from the latest checkpoint within the tape. With an
// empty tape the program is live at once.
void start(journal::session& s);

// How far the run again has come: the tape position of the next event it gives.
std::size_t position();
// Called by the session core at every rest of a command loop: the first plain rest of a run again from
// a checkpoint puts the checkpoint in place. True when it did.
bool resting(bool plain);
// Called by the session core at every plain rest: a checkpoint at tape position at, when the program
// has worked long enough since the last one (live, or running again past the checkpoint it started
// from). True when it took one.
bool maybecheckpoint(std::size_t at);
// The latest checkpoint as bytes, for the journal on disk (journal/ondisk.h), and its tape position
// in at; empty when there is none.
std::string image(std::size_t& at);
// Takes such bytes as a checkpoint at tape position at (one brought back from the disk): the next
// run again starts from it. False, with nothing changed, when they are not a checkpoint's.
bool adopt(std::size_t at, const std::string& bytes);
// The program's globals back as they were before it first ran.
void poweron();
// The bytes the checkpoints hold, each shared part counted once (benchmarks).
std::size_t footprint();
// Checkpoints past tape position cut no longer belong to the session; clear drops them all.
void drop(std::size_t cut);
void clear();

// Implemented by the session core (journal/session.cpp), for the run again:
void wentlive();                                      // the tape is used up: what follows is live
void nomatch(std::size_t at);                         // the program asked for other than tape[at]
void keepaside(std::vector<std::string>& states);     // the front ends' own state, for a checkpoint
void putaside(const std::vector<std::string>* states); // put back; nullptr: as at power-on

}  // namespace rerun
