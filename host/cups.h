// Printing on the system's printers through CUPS: a printout laid out on pages as tintora-preview
// lays it and sent as a PDF, or, to a queue that takes raw data, its bytes as they are; and the
// spooler behind a printer port sent there (host/spool.h), which does it in the background.
#pragma once
#include <string>

namespace cups {

// Sends a printout to queue (empty: the default queue) and waits until the server has it; name is
// then the queue's own name. False with a reason: no server, no such queue, a job refused.
bool print(const std::string& queue, const std::string& bytes, std::string& name, std::string& error);

// Makes the spooler behind --lpt1 cups and cups:QUEUE this one (spool::system).
void use();

}  // namespace cups
