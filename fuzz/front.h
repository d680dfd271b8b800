// What the fuzz targets share: a disk in memory, input files on it, typed keys.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

void memorydisk();  // the DOS services on a disk in memory, emptied; printers go to /dev/null
void put(const char* name, const std::uint8_t* data, std::size_t size);  // the input as a file
void typed(const char* text);  // keys for the program's prompts

}  // namespace fuzz
