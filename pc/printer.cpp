// BIOS printers 0-2 (interrupt 17h): the status of each, from its sink on the host (pc/sinks.h), and
// the byte handed to it. A printer whose sink cannot take a byte now is busy, as a printer is while
// its buffer is full; one whose sink cannot be opened or written, or is a pipe with no reader, is
// busy with an I/O error, as an off-line printer is.
#include "pc/printer.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "pc/sinks.h"

namespace pc {

std::array<std::string, 3> lptpath = {"lpt1.prn", "lpt2.prn", "lpt3.prn"};
bool printerbusy = false;
bool (*printerscript)(std::uint8_t& status) = nullptr;

namespace {

// Printers whose sink refused the last byte offered, for now: full, or a pipe with no reader.
std::array<bool, 3> waiting{};

}  // namespace

static std::uint8_t portprint(int command, std::uint8_t byte, int printer) {
  if (printer < 0 || printer > 2) return PRN_TIMEOUT | PRN_IOERROR;  // no such adapter
  if (printer == 0 && printerbusy) return PRN_SELECTED | PRN_IOERROR;
  const bool now = sinkready(printer, lptpath[printer]);
  // A sink ready for a status ask may still refuse the byte (the system's printers, while their
  // queue is looked for): the printer waits until it takes one.
  if (!now || command == PRN_PRINT) waiting[printer] = !now && !sinkfailed(printer);
  const std::uint8_t busy = sinkfailed(printer) || !sinkopen(printer) ? PRN_IOERROR : PRN_SELECTED;
  if (!now) return command == PRN_PRINT || sinkgaveup(printer) ? busy | PRN_TIMEOUT : busy;
  if (command == PRN_PRINT && !sinktake(printer, byte)) {
    waiting[printer] = !sinkfailed(printer);
    return (sinkfailed(printer) ? PRN_IOERROR : PRN_SELECTED) | PRN_TIMEOUT;
  }
  // Ready, but refusing every byte for ten seconds: as good as busy for as long.
  if (command == PRN_STATUS && sinkgaveup(printer)) return PRN_NOTBUSY | PRN_SELECTED | PRN_TIMEOUT;
  return PRN_NOTBUSY | PRN_SELECTED;
}

// A session run again on its journal sends nothing: the statuses are those the printer gave then. A
// recording repeated gives the statuses it holds, and sends again the bytes taken then.
std::uint8_t biosprint(int command, std::uint8_t byte, int printer) {
  int status;
  const source* rerun = standin();
  if (rerun && rerun->answer(service::print, status, nullptr, 0)) return static_cast<std::uint8_t>(status);
  std::uint8_t given = 0;
  if (printerscript && printerscript(given)) {
    status = given;
    if (command == PRN_PRINT && !(given & PRN_TIMEOUT) && printer >= 0 && printer <= 2 &&
        sinkready(printer, lptpath[printer]))
      sinktake(printer, byte);
  } else {
    status = portprint(command, byte, printer);
  }
  reportanswer(service::print, status, nullptr, 0);
  return static_cast<std::uint8_t>(status);
}

bool sinkwaiting() {
  for (bool w : waiting)
    if (w) return true;
  return false;
}

void flushprinters() { flushsinks(); }

void endprintouts() { endsinks(); }

void closeprinters() {
  closesinks();
  waiting.fill(false);
}

}  // namespace pc
