// Input files of the host-side programs, read whole or a line at a time.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace infile {

// Reads all of path ("-": standard input) into bytes. Ordinary files and pipes are read; a folder or
// a device is refused, and so is anything longer than limit bytes, before it fills the memory.
// Returns false with a reason (without the path) in error.
bool read(const std::string& path, std::size_t limit, std::string& bytes, std::string& error);

// The same file taken a line at a time, each with its line end if it has one, so that only the line
// being read is held. Stops with false when each returns false (error then left empty).
bool lines(const std::string& path, std::size_t limit, const std::function<bool(std::string_view)>& each,
           std::string& error);

}  // namespace infile
