// Reading and writing the base64url of links, and what a link's text may hold.
#include "host/share.h"
#include <array>
#include <cstdint>
#include "host/script.h"

namespace share {

namespace {

constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> values = [] {
  std::array<std::int8_t, 256> v{};
  v.fill(-1);
  for (int i = 0; i < 64; i++) v[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
  return v;
}();

}  // namespace

std::string base64url(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() / 3 * 4 + 4);
  std::uint32_t bits = 0;
  int held = 0;
  for (unsigned char c : bytes) {
    bits = bits << 8 | c;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += digits[bits >> held & 63];
    }
  }
  if (held) out += digits[bits << (6 - held) & 63];
  return out;
}

bool unwrap(const std::string& url, std::string& deflated, std::string& error) {
  deflated.clear();
  const std::size_t at = url.find(MARK);
  if (at == std::string::npos) {
    error = "the link holds no session (nothing after #s=)";
    return false;
  }
  // The session runs to the address's end, to another of its parts (&) or to a line's end.
  std::size_t from = at + 3, to = url.find_first_of("&\r\n \t", from);
  if (to == std::string::npos) to = url.size();
  if (to - from > LINKLIMIT) {
    error = "the link is longer than " + std::to_string(LINKLIMIT) + " characters";
    return false;
  }
  if (to == from) {
    error = "the link holds no session (nothing after #s=)";
    return false;
  }
  // A length of 4n+1 leaves six bits over: no byte ends there, so the link was cut.
  if ((to - from) % 4 == 1) {
    error = "the link is cut short";
    return false;
  }
  std::uint32_t bits = 0;
  int held = 0;
  for (std::size_t i = from; i < to; i++) {
    const int v = values[static_cast<unsigned char>(url[i])];
    if (v < 0) {
      error = "the link is damaged: character " + std::to_string(i - from + 1) + " after #s= is not base64url";
      return false;
    }
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      deflated += static_cast<char>(bits >> held & 0xFF);
    }
  }
  return true;
}

bool check(const std::string& text, std::string& error) {
  // Counted before the journal is read, which holds every key: a hostile link stops here.
  std::size_t keys = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = text.find('\n', i);
    if (end == std::string::npos) end = text.size();
    if (text[i] != '#') {
      for (std::size_t j = i; j < end;) {
        while (j < end && text[j] == ' ') j++;
        const std::size_t k = std::min(text.find(' ', j), end);
        if (k > j && text.compare(j, 5, "wait:") != 0 && text.compare(j, 6, "polls:") != 0) keys++;
        j = k;
      }
      if (keys > script::KEYLIMIT) {
        error = "the link holds more than " + std::to_string(script::KEYLIMIT) + " keys";
        return false;
      }
    }
    i = end + 1;
  }
  if (!keys) {
    error = "the link holds no keys";
    return false;
  }
  return true;
}

}  // namespace share
