// The session core that every front end runs the program through. It keeps the session's journal:
// every key the program read (with the keyboard checks that found none before it), every answer the
// disk and the printers gave it, and the points where a step of the picture ended. The program keeps
// its state on its call stack, so undo and redo start it again from power-on on the journal cut at a
// step, the answers taken from the journal instead of the disk and the printers (journal/rerun.h),
// and go on live from there. The journal is written as it goes to the store (journal/store.h), so a
// session that did not end cleanly can be brought back.
#pragma once
#include <cstddef>
#include <string>

namespace journal {

// Runs the program from power-on to its end, and again from power-on whenever undo or redo take
// effect. Called by every front end in place of tintora::main; returns when the program ends.
// undoable false keeps no journal in memory (the runner on a script without Undo or Redo): nothing
// can be taken back then.
// The journal hears the PC only while this runs.
void run(bool undoable = true);

// Puts the program's globals back as they were before it first ran, for benchmarks that run it
// more than once without the journal.
void poweron();

// True while the program waits at one of its two command loops for the next command and no key is
// waiting: where undo and redo take effect (at a prompt or inside a tool they do not).
bool atrest();
// True once the program has come to a command loop's wait since it last started: before that (the
// title page) there is nothing to take back.
bool begun();

// Takes back the last step, or brings back the last step taken back. Called by a front end while
// atrest(), from inside the program's wait for a key (fe_wait). False, with nothing changed, when
// there is no such step; otherwise does not return: the program's stack is abandoned (the getch under
// way never returns), the program runs again to the state asked for, then waits for the next key as
// it did there.
bool undo();
bool redo();

// What a front end keeps beside the program and wants to hear of the session's course. Any member
// may be null.
struct watcher {
  // An undo (redo false) or redo has taken effect and the program waits where the step took it.
  void (*turned)(bool redo) = nullptr;
  // The front end's own state that follows the program's files (the window's picture as it is on the
  // disk): kept with every checkpoint of the program and put back with it, so a run again that
  // starts from a checkpoint has it as it was there; put back empty when the program starts from
  // power-on.
  void (*keep)(std::string& state) = nullptr;
  void (*put)(const std::string& state) = nullptr;
  // The program's end was taken back (see ending) and the session goes on: the program waits where
  // it read the first key of the command that ended it, and the keys read since never came.
  void (*back)() = nullptr;
};
// Called by each party once, before run; the watcher must outlive the program. At most four.
void watch(const watcher& w);

// Called with a sentence for the user when something goes wrong with the journal (the window shows
// it in its title, every front end on standard error), once per trouble. Set by the front end.
extern void (*trouble)(const std::string& text);

// Set by a front end that may keep the session when the program ends at the user's word (Esc, y):
// the session core then takes the program back to the command wait where it read that word's first
// key, run again on the journal cut back to just before it (nothing outside happening twice, as in
// undo, though no step is taken back), and calls ending there with the screen as it was. ending
// either ends the process itself (as a front end's quit does) or returns, and the session goes on
// from that wait as if the keys read since had never come: the journal holds none of them, and
// every watcher hears back. Unset, run returns at the program's end.
extern void (*ending)();

// Also writes the session from now on to fd as a journal (tests and benchmarks); name is the file's
// name for messages.
void writeto(int fd, const std::string& name);

// The session's own journal in the store, written from now on (a session brought back starts it with
// all of the old one, which then goes). False with a reason when it cannot be made; the session goes
// on without one.
bool keep(std::string& error);
// Called at the program's clean end: the journal goes.
void finish();

// The newest journal in the store left by a session that did not end cleanly, with steps after its
// last picture save, or empty. A newer unfinished journal with nothing unsaved goes, as it has
// nothing to give back. Its end says which (the rest is read only for a journal whose end does not);
// one that cannot be read, too large say, is set aside as a script and said through trouble.
std::string unfinished();
// What the end of a journal says of it, as unfinished reads it: 1 when the picture had changes not
// saved, 0 when not, -1 when it does not say (all of the journal must then be read).
int endsays(const std::string& end);
// Takes the session of that journal as the one to run: run() brings it back, from its last checkpoint
// on disk (or power-on) to the state at its last key, and keep() goes on with the old journal as the
// new one (or, for one damaged before its last line, starts the new journal with what was read of it
// and removes the old one). False
// when nothing could be read; problem says what was damaged, and where, when not all of it was.
bool recover(const std::string& name, std::string& problem);
// Keeps that journal as a script for tintora-replay; its new name, or empty.
std::string setaside(const std::string& name);

// Reads a journal's text as the session to run, up to any damage; for tests and fuzzing. False when
// nothing could be read; problem says what was damaged, and where, when not all of it was. The run
// starts from the latest checkpoint the journal holds on disk; one damaged, or not of this session,
// is said through trouble and left out. whole: as text::parse gives it.
bool load(const std::string& text, std::string& problem, std::size_t* whole = nullptr);
// The session so far as a journal's text for a link: no heading and no waits (a run again takes the
// keys whenever the program asks), the steps taken back left out; journal::load reads it.
std::string shared();
// How many steps the session holds, and whether any came after its last picture save.
std::size_t steps();
bool unsaved();

}  // namespace journal
