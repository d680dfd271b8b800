// String formatting from the C library the program is built with: the conversions of cprintf
// ("%d", "%s", widths and padding), written into a buffer instead of onto the screen.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace pc {

// Called by the message line and the file-name rule: format into out (size bytes, always ended by 0).
int sformat(char* out, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsformat(char* out, std::size_t size, const char* format, va_list args);

}  // namespace pc
