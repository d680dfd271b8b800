// The journal of a session: every key the program read (with the keyboard checks that found none
// before it), every answer the disk and the printers gave it, and the points where a step of the
// picture ended. The program keeps its state on its call stack, so undo and redo run it again from
// power-on on the journal cut at a step, the answers taken from the journal instead of the disk and
// the printers, and go on live from there.
#pragma once
#include <cstddef>
#include <string>

namespace journal {

// Runs the program from power-on to its end, and again from power-on whenever undo or redo take
// effect. Called by the front ends in place of tintora::main. Returns when the program ends.
void run();

// Puts the program's globals back as they were before it first ran, for benchmarks that run it
// more than once without the journal.
void poweron();

// True while the program waits at one of its two command loops for the next command and no key is
// waiting: where undo and redo take effect (at a prompt or inside a tool they do not).
bool atrest();

// Takes back the last step, or brings back the last step taken back. Called by a front end while
// atrest(). False, with nothing changed, when there is no such step; otherwise does not return: the
// program runs again to the state asked for, then waits for the next key as it did there.
bool undo();
bool redo();

// Called when an undo or redo has taken effect and the program waits where the step took it: redo
// true for a redo. A recording of the session writes it here.
extern void (*undone)(bool redo);

// A front end's own state that follows the program's files (the window's picture as it is on the
// disk): kept with every snapshot of the program and put back with it, so a run again that starts
// from a snapshot has it as it was there; put back empty when the program starts from power-on.
extern void (*keepaside)(std::string& state);
extern void (*putback)(const std::string& state);

// Called with a sentence for the user when something goes wrong with a file the journal writes or
// reads (the window shows it in its title, both front ends on standard error), once per trouble.
extern void (*trouble)(const std::string& text);

// Writes the session from now on to fd as a journal: a script for tintora-replay (the keys with their
// waits and counts of empty polls, Undo and Redo) with the points where steps ended and the answers
// of the disk and the printers as comments, so that the session can be brought back from it. Every
// key is written at once, so whatever ends the session, the file holds every key before it. name is
// the file's name for messages.
void writeto(int fd, const std::string& name);

// The journal file of the window: a new file in $XDG_STATE_HOME/tintora (by default
// ~/.local/state/tintora), named by the time and the process. False with a reason when it cannot be
// made; the session goes on without one.
bool keep(std::string& error);
// Called at the program's clean end: the journal file goes.
void finish();

// The newest journal in the journal folder left by a session that did not end cleanly (its window
// no longer holds it) with steps after its last picture save, or empty. A newer unfinished journal
// with nothing unsaved goes, as it has nothing to give back.
std::string unfinished();
// Takes the session of that journal as the one to run: run() brings it back, from power-on to the
// state at its last key, and keep() starts the new journal with it and removes the old one. False
// when nothing could be read; problem says what was damaged, and where, when not all of it was.
bool recover(const std::string& path, std::string& problem);
// Keeps that journal as recovered-YYYYMMDD-HHMMSS.script beside it, a script for tintora-replay.
// Its new name, or empty when it could not be renamed.
std::string setaside(const std::string& path);

// Reads a journal's text as the session to run, up to any damage; for tests and fuzzing. False when
// nothing could be read; problem says what was damaged, and where, when not all of it was.
bool load(const std::string& text, std::string& problem);
// How many steps the session holds, and whether any came after its last picture save.
std::size_t steps();
bool unsaved();

}  // namespace journal
