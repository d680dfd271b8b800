// A long session for the figures of the journal and its checkpoints: a script of about a million
// keys for tintora-replay, moves with lines and fills between them and, every hundredth step, the
// load of a picture of noise as large as a converted photo (984 KB), with or without Undo and Redo.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bigsession {

// The picture the session loads, as its file in the program's folder: PICTURE plus ".pcs".
constexpr const char* PICTURE = "big";
std::vector<std::uint8_t> picture();

// The script: one token a key (no repetitions, so it holds every key as a window's session would),
// about keys of them. With undo, a step now and then is taken back, and some of those brought back.
std::string script(std::size_t keys = 1000000, bool undo = false);

// Writes the picture into folder and the script to path; false when either could not be written.
bool write(const std::string& folder, const std::string& path, std::size_t keys, bool undo);

}  // namespace bigsession
