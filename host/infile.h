// Input files of the host-side programs, read whole.
#pragma once
#include <cstddef>
#include <string>

namespace infile {

// Reads all of path ("-": standard input) into bytes. Ordinary files and pipes are read; a folder or
// a device is refused, and so is anything longer than limit bytes, before it fills the memory.
// Returns false with a reason (without the path) in error.
bool read(const std::string& path, std::size_t limit, std::string& bytes, std::string& error);

}  // namespace infile
