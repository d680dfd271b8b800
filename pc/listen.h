// What the emulated PC reports as the program runs, for whoever on the host side wants to hear it: a
// session's journal, a recording, a front end following the picture on the disk. Each party registers
// a listener of its own; every listener hears every report, in no promised order, so none may rely on
// another having heard it first.
#pragma once
#include <cstdint>

namespace pc {

// The services whose answers do not follow from the program itself.
enum class service : std::uint8_t { open, printeropen, create, read, write, close, print };

// Any member may be left null. A report made while the session runs again on its journal (see
// rerunning in pc/frontend.h) is made just as it was live; a listener that wants only what is new
// asks rerunning().
struct listener {
  void (*key)(std::uint8_t code) = nullptr;  // getch handed the program this code
  void (*empty)() = nullptr;                 // a kbhit found no key: the count before a key tells a
                                             // replay which keyboard call read it (a dump polls
                                             // with the clock standing still)
  void (*rest)(bool line, bool pending) = nullptr;  // a command loop is about to read a command (pc/session.h)
  void (*step)() = nullptr;                  // a command has done its work on the picture (pc/session.h)
  // A file or printer service answered: its result, and the bytes of a read or the name of a new file.
  void (*answer)(service s, int result, const std::uint8_t* bytes, int count) = nullptr;
  // A file the program opened by name was closed: written when the program created it and it
  // replaced the old file whole, false when the program read it. A failed save reports nothing.
  void (*closed)(const char* name, bool written) = nullptr;
  // Printer 0-2's sink on the host took count bytes the program had printed: they have left the
  // program, into a file, a device or a pipe, or to the system's printers.
  void (*printed)(int printer, int count) = nullptr;
  // A printout ended (the program waits for a key after printing): printer 0-2 sent bytes bytes to
  // where (the sink's path, or cups:QUEUE for the system's printers, QUEUE the default queue's name
  // once known). Never made while the session runs again, which sends nothing.
  void (*printout)(int printer, const char* where, long bytes) = nullptr;
};

// Called by each party once, before the program runs; the listener must outlive the program. At most
// eight at a time.
void listen(const listener& l);
// Called by a party that stops listening (tests do, between cases).
void unlisten(const listener& l);

// Called by the PC's services to make each report.
void reportkey(std::uint8_t code);
void reportempty();
void reportrest(bool line, bool pending);
void reportstep();
void reportanswer(service s, int result, const std::uint8_t* bytes, int count);
void reportclosed(const char* name, bool written);
void reportprinted(int printer, int count);
void reportprintout(int printer, const char* where, long bytes);
// Display memory writes, for tests and benchmarks that watch the program draw: f hears each write
// after it is made, until watchmemory(nullptr). One watcher at a time; a program that never calls
// this has the test compiled out of its hottest path.
void watchmemory(void (*f)(std::uint16_t offset, std::uint8_t value));
extern void (*memorywatcher)(std::uint16_t offset, std::uint8_t value);  // set by watchmemory alone

}  // namespace pc
