// Output files of the host-side programs, written whole or not at all.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

namespace outfile {

// Writes path through a temporary beside it, renamed into place once fill has succeeded and the
// file is closed, so that a failure never leaves half a file. Returns false with a reason.
bool write(const std::string& path, const std::function<bool(std::FILE*, std::string&)>& fill, std::string& error);

// Whether path is written straight into rather than through a temporary: a device, a pipe, a link
// to one, or a name under /dev or /proc (/dev/stdout names whatever the output is open on).
bool direct(const std::string& path);
// Opens such a path for writing; a name of one of the program's descriptors writes through it, where
// its output stands. Null with a reason.
std::FILE* opendirect(const std::string& path, std::string& error);

// The same for bytes already in memory.
bool write(const std::string& path, const std::string& bytes, std::string& error);

}  // namespace outfile
