// What a front end provides to the emulated PC. Exactly one front end is linked into each program
// (the window, the scripted runner, the test and fuzz front ends); the PC calls these four functions
// and nothing else of it. They run on the program's own thread, inside the keyboard and timer
// services, so the program is stopped while they run and may not be re-entered from them.
#pragma once

namespace pc {

// Called by getch when the key ring is empty (after the printers are flushed). Returns once a key is
// in the ring (pushkey/pushext), or ends the session without returning (the runner does so when its
// script is used up). May show the screen and sleep: nothing changes in the PC while the program waits.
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

}  // namespace pc
