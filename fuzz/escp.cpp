// Any bytes as a printout for tintora-preview's printer, every page looked at as it leaves.
#include <string>
#include "preview/escp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  escp::report r;
  long dots = 0;
  escp::print(std::string(reinterpret_cast<const char*>(data), size), [&](const escp::page& p) {
    dots += p.at(0, 0) + p.at(escp::PAGEW - 1, p.h - 1);
  }, r);
  return dots < 0;
}
