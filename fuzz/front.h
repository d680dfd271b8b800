// What the fuzz targets share: a private working directory, input files, typed keys.
#pragma once
#include <cstddef>
#include <cstdint>

namespace fuzz {

void workdir();  // once: a fresh temporary directory as the current one; printers go to /dev/null
void put(const char* name, const std::uint8_t* data, std::size_t size);  // the input as a file
void typed(const char* text);  // keys for the program's prompts

}  // namespace fuzz
