// What a front end provides to the emulated PC. Exactly one front end is linked into each program
// (the window, the scripted runner, the page, the test and fuzz front ends); the PC calls these four
// functions and nothing else of it. They run on the program's own thread, inside the keyboard and
// timer services, so the program is stopped while they run and may not be re-entered from them.
#pragma once
#include <cstdint>
#include "pc/listen.h"

namespace pc {

// Called by getch when the key ring is empty (after the printers are flushed). Returns once a key is
// in the ring (pushkey/pushext), or ends the session without returning (the runner does so when its
// script is used up), or has the session core start the program again (undo and redo: see
// journal/journal.h), which abandons the getch under way. May show the screen and sleep: nothing
// changes in the PC while the program waits.
void fe_wait();

// Called by kbhit when the key ring is empty: put in the ring any keys that have already arrived,
// without waiting. The title page and the printer dumps call kbhit many times a second, so this is
// the place to show the screen now and then; it must not block.
void fe_poll();

// Called by delay (the title page's pause between banner colours) after the program clock has
// advanced by ms: let that much time pass, but return early when a key arrives.
void fe_delay(int ms);

// Called by idle (the printer wait while a printer is busy) after the program clock has advanced by
// ms: let that much time pass. Keys that arrive meanwhile stay for later; the program is not reading.
void fe_idle(int ms);

// Where the keyboard, the clock and the file and printer services get what comes from outside the
// program. Live, that is the front end's four functions above and the host's disk and printers. While
// a session runs again on its journal (undo, redo, a session brought back), it is a stand-in that
// serves the keys and the answers the journal holds, so the program comes to the same state and
// nothing outside happens twice.
struct source {
  void (*wait)();
  void (*poll)();
  void (*delay)(int ms);
  void (*idle)(int ms);
  // The answer a file or printer service gives in place of the host's (a read's bytes in bytes, at
  // most count), leaving the host alone; false when it holds none, and the host answers.
  bool (*answer)(service s, int& result, std::uint8_t* bytes, int count);
};

// Called by the session core alone, the one place the source is chosen: the stand-in when a run
// again starts, nullptr when the session goes live (the front end and the host).
void feedfrom(const source* standin);
// The stand-in chosen, or nullptr when live; the file and printer services ask it for their answers.
const source* standin();
// True while the stand-in serves: what the program reads now was read once before.
bool rerunning();
// What the keyboard and timer services call: the stand-in, or the front end's four functions (a
// file of its own, pc/source.cpp, so that programs without a front end, the companions, link the
// file services alone).
const source& from();

}  // namespace pc
