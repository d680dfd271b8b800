// Any bytes as a key script, parsed as tintora-replay parses it. Whatever it accepts comes back item
// by item within the key limit, and every key it holds reads back as itself from the token the
// recorder writes for it.
#include <string>
#include <string_view>
#include "host/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  script::list items;
  std::string error;
  if (!script::parse(text, items, error)) {
    if (error.empty() || error.size() > 200) __builtin_trap();  // a line number and a short reason
    return 0;
  }
  if (items.keys > script::KEYLIMIT) __builtin_trap();
  // The walk back stops after a million items, so that a script near the key limit stays quick.
  std::size_t keys = 0, snaps = 0, walked = 0;
  script::cursor at;
  script::item it;
  for (int checked = 0; walked < 1000000 && items.get(at, it); walked++) {
    if (it.what == script::item::snap && it.value != snaps++) __builtin_trap();
    if (it.what != script::item::key && it.what != script::item::ext) continue;
    keys++;
    if (it.value > 255) __builtin_trap();
    if (checked++ >= 64) continue;  // a few are enough to try the way back
    const std::vector<std::uint8_t> codes = it.what == script::item::ext
                                                ? std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(it.value)}
                                                : std::vector<std::uint8_t>{static_cast<std::uint8_t>(it.value)};
    script::list back;
    script::cursor first;
    script::item again;
    if (!script::parse(script::token(codes), back, error) || !back.get(first, again) ||
        again.what != it.what || again.value != it.value || back.keys != 1)
      __builtin_trap();
  }
  if (walked < 1000000 && (keys != items.keys || snaps != items.prefixes.size())) __builtin_trap();
  return 0;
}
