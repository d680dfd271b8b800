// What the BIOS printer asks of the sink on the host that printer 0-2 sends its bytes to: a file
// appended to, a device or a pipe, or the system's printers. The host's printer sinks (host/sinks.cpp) answer, linked in with
// the emulated PC; none of them ever keeps the program waiting.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// Called before every status and byte: whether the sink takes a byte now, opening it at path first when it is not open.
bool sinkready(int printer, const std::string& path);
// Called with a byte the sink was ready for: false when it did not take it after all.
bool sinktake(int printer, std::uint8_t byte);
// Whether the sink could not be opened or written at all: so it stays until the sinks are closed.
bool sinkfailed(int printer);
// Whether the sink is open: a pipe that nobody reads is not, a printer switched off.
bool sinkopen(int printer);
// Whether the sink has taken nothing for ten seconds while bytes were offered or it was not ready,
// counted on the host's clock from the first refusal after the last byte it took (for a pipe, the
// last byte its reader took): the printer then reports a time-out, as a BIOS does that has waited
// for a printer long enough.
bool sinkgaveup(int printer);
// Called whenever the program looks for a key or waits: every sink is handed what it was given.
void flushsinks();
// Called when the program waits for a key: what each sink took since is one printout, reported
// (pc/listen.h) with where it went; a file is closed, to be opened afresh by the next printout, and
// the system's printers get it as one job.
void endsinks();
// Called at reset and at exit: what a pipe still holds goes on while it is read, then every sink is closed.
void closesinks();

}  // namespace pc
