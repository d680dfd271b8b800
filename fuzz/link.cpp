// Any bytes as a shared link, read the way the runner and the page read one: its base64url, its
// deflate data inflated within the limit, its keys counted, and the journal it holds read.
#include <string>
#include "host/share.h"
#include "journal/journal.h"
#include "pc/frontend.h"

// The program never runs here: the journal fuzz target runs it on journals.
namespace pc {
void fe_wait() {}
void fe_poll() {}
void fe_delay(int) {}
void fe_idle(int) {}
}  // namespace pc

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  std::string text, error, problem;
  if (!share::read(url, text, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();  // one line, always
    return 0;
  }
  journal::load(text, problem);
  return 0;
}
