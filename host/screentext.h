// The text cells of the emulated screen as plain text: what the runner's --text writes and what the
// page reads aloud of the message line, one rule for both.
#pragma once
#include <string>

namespace screentext {

// Text row r (0-24) as its 80 characters: the last character written to each cell, printable ASCII
// as it is and anything else as '?'.
std::string row(int r);

// All 25 rows, each with a line end.
std::string all();

}  // namespace screentext
