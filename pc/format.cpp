// String formatting into a buffer (pc/format.h), with the C library's conversions that cprintf uses.
#include "pc/format.h"
#include <cstdio>

namespace pc {

int vsformat(char* out, std::size_t size, const char* format, va_list args) {
  return std::vsnprintf(out, size, format, args);
}

int sformat(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsformat(out, size, format, args);
  va_end(args);
  return n;
}

}  // namespace pc
