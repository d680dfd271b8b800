// Preloaded into the window by its tests: the process is killed as it is about to rename a file
// over the name in TINTORA_TEST_DIE_AT_RENAME, as a crash between a save's write and its rename
// would leave it.
#include <dlfcn.h>
#include <csignal>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
  const char* name = std::getenv("TINTORA_TEST_DIE_AT_RENAME");
  const char* slash = std::strrchr(to, '/');
  if (name && std::strcmp(slash ? slash + 1 : to, name) == 0) std::raise(SIGKILL);
  using renamer = int (*)(const char*, const char*);
  static const auto next = reinterpret_cast<renamer>(dlsym(RTLD_NEXT, "rename"));
  return next ? next(from, to) : -1;
}
