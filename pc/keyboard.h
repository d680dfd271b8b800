// The keyboard as the program reads it: one code at a time, an extended key as 0 then its scan code.
#pragma once

namespace pc {

// Called by every key loop: waits for a key, no echo; returns 0-255.
int getch();
// Called by the title screen and by the printer dumps between bands: non-zero when a key is waiting.
int kbhit();

}  // namespace pc
