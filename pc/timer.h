// The program's clock, in milliseconds: it advances only while the program pauses or idles.
#pragma once
#include <cstdint>

namespace pc {

// Called by the title screen between colour steps: lets ms pass, or less when a key arrives first.
void delay(int ms);
// Called by the printer wait: the program's clock in milliseconds since start.
std::uint32_t ticks();
// Called by the printer wait while a printer is busy: lets ms pass without reading the keyboard.
void idle(int ms);

}  // namespace pc
