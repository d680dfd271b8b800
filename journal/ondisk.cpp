// The "#= checkpoint" lines of a journal: "#= checkpoint AT TAPE full|delta HASH SIZE DATA", AT the
// tape position, TAPE the tape's hash there, HASH the hash of the checkpoint's SIZE bytes, DATA those
// bytes (or, delta, their exclusive or with the bytes of the line before) in runs, in base 64.
#include "journal/ondisk.h"
#include <array>
#include <cstring>
#include <vector>

namespace ondisk {

namespace {

// A checkpoint's bytes, by the hash the journal names contents by.
std::uint64_t hashof(const std::string& bytes) {
  return journal::hash(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Runs: a byte c below 128 comes before c + 1 bytes as they are; 128 to 254 before one byte that
// comes c - 126 times; 255 before a count in seven-bit groups (low first) and the byte it repeats.
std::string pack(const std::string& in) {
  std::string out;
  std::size_t i = 0, literal = 0;  // literal: where the bytes as they are began
  auto flush = [&](std::size_t end) {
    while (literal < end) {
      const std::size_t n = std::min<std::size_t>(128, end - literal);
      out += static_cast<char>(n - 1);
      out.append(in, literal, n);
      literal += n;
    }
  };
  while (i < in.size()) {
    std::size_t j = i + 1;
    while (j < in.size() && in[j] == in[i]) j++;
    const std::size_t run = j - i;
    if (run < 3) {
      i = j;
      continue;
    }
    flush(i);
    if (run <= 128) {
      out += static_cast<char>(run + 126);
    } else {
      out += static_cast<char>(255);
      for (std::size_t n = run;; n >>= 7) {
        out += static_cast<char>((n & 127) | (n > 127 ? 128 : 0));
        if (n <= 127) break;
      }
    }
    out += in[i];
    i = literal = j;
  }
  flush(in.size());
  return out;
}

bool unpack(const std::string& in, std::size_t size, std::string& out) {
  out.clear();
  out.reserve(size);
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<std::uint8_t>(in[i++]);
    if (c < 128) {
      if (in.size() - i < c + 1u || out.size() + c + 1 > size) return false;
      out.append(in, i, c + 1u);
      i += c + 1u;
      continue;
    }
    std::size_t n = c - 126u;
    if (c == 255) {
      n = 0;
      for (int shift = 0;; shift += 7) {
        if (i >= in.size() || shift > 28) return false;
        const auto b = static_cast<std::uint8_t>(in[i++]);
        n |= static_cast<std::size_t>(b & 127) << shift;
        if (!(b & 128)) break;
      }
    }
    if (i >= in.size() || n > size - out.size()) return false;
    out.append(n, in[i++]);
  }
  return out.size() == size;
}

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const std::string& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, in.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; k++) v = v << 8 | (k < n ? static_cast<std::uint8_t>(in[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; k++) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

bool unbase64(const std::string& in, std::size_t from, std::string& out) {
  static const std::array<int, 256> value = [] {
    std::array<int, 256> v{};
    v.fill(-1);
    for (int i = 0; i < 64; i++) v[static_cast<std::uint8_t>(alphabet[i])] = i;
    return v;
  }();
  const std::size_t n = in.size() - from;
  if (n % 4) return false;
  out.clear();
  out.reserve(n / 4 * 3);
  for (std::size_t i = from; i < in.size(); i += 4) {
    std::uint32_t v = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; k++) {
      const char c = in[i + k];
      const bool last = i + 4 == in.size();
      if (c == '=' && last && k >= 2 && (k == 3 || in[i + 3] == '=')) {
        pad++;
        v <<= 6;
        continue;
      }
      const int d = value[static_cast<std::uint8_t>(c)];
      if (d < 0 || pad) return false;
      v = v << 6 | static_cast<std::uint32_t>(d);
    }
    for (int k = 0; k < 3 - pad; k++) out += static_cast<char>((v >> (16 - 8 * k)) & 255);
  }
  return true;
}

std::string hex(std::uint64_t v) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; i--, v >>= 4) out[static_cast<std::size_t>(i)] = digits[v & 15];
  return out;
}

bool unhex(const std::string& s, std::uint64_t& v) {
  if (s.size() != 16) return false;
  v = 0;
  for (char c : s) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return true;
}

bool number(const std::string& s, std::size_t& v) {
  if (s.empty() || s.size() > 12) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

std::string exclusive(const std::string& a, const std::string& b) {
  std::string out = a;
  for (std::size_t i = 0; i < out.size(); i++) out[i] = static_cast<char>(out[i] ^ b[i]);
  return out;
}

constexpr const char* PREFIX = "#= checkpoint ";
// The checkpoint's bytes are a few hundred kilobytes; nothing bigger is one.
constexpr std::size_t LARGEST = std::size_t(64) << 20;

}  // namespace

std::uint64_t mix(std::uint64_t h, const journal::event& e) {
  // The event's fields after the hash so far, little end first, hashed together: the same on every
  // machine. A read's bytes count by their own hash.
  std::array<std::uint8_t, 48> b{};
  std::size_t at = 0;
  auto put = [&](std::uint64_t v) {
    for (int i = 0; i < 8; i++) b[at++] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put(h);
  put(static_cast<std::uint64_t>(e.key) | static_cast<std::uint64_t>(e.n) << 8 | static_cast<std::uint64_t>(e.codes[0]) << 16 |
      static_cast<std::uint64_t>(e.codes[1]) << 24 | static_cast<std::uint64_t>(static_cast<std::uint8_t>(e.s)) << 32);
  put(static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.polls)) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.result)) << 32);
  put(e.wait);
  put(static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.repeat)));
  put(e.bytes.empty() ? 0 : journal::hash(e.bytes));
  return journal::hash(b.data(), b.size());
}

std::uint64_t tapehash(const journal::session& s, std::size_t at) {
  std::uint64_t h = SEED;
  for (std::size_t i = 0; i < at && i < s.tape.size(); i++) h = mix(h, s.tape[i]);
  return h;
}

std::string line(std::size_t at, std::uint64_t tape, const std::string& bytes, const std::string& before, bool full) {
  const bool delta = !full && before.size() == bytes.size();
  const std::uint64_t h = hashof(bytes);
  return PREFIX + std::to_string(at) + " " + hex(tape) + (delta ? " delta " : " full ") + hex(h) + " " +
         std::to_string(bytes.size()) + " " + base64(pack(delta ? exclusive(bytes, before) : bytes)) + "\n";
}

bool ischeckpoint(const std::string& text) { return text.rfind(PREFIX, 0) == 0; }

bool read(const std::string& text, const std::string& before, std::size_t& at, std::uint64_t& tape, std::string& bytes) {
  if (!ischeckpoint(text)) return false;
  std::array<std::string, 5> words;
  std::size_t i = std::strlen(PREFIX);
  for (std::string& w : words) {
    const std::size_t j = text.find(' ', i);
    if (j == std::string::npos) return false;
    w = text.substr(i, j - i);
    i = j + 1;
  }
  std::uint64_t h = 0;
  std::size_t size = 0;
  const bool delta = words[2] == "delta";
  if (!number(words[0], at) || !unhex(words[1], tape) || (!delta && words[2] != "full") || !unhex(words[3], h) ||
      !number(words[4], size) || size > LARGEST || (delta && before.size() != size))
    return false;
  std::string packed;
  if (!unbase64(text, i, packed) || !unpack(packed, size, bytes)) return false;
  if (delta) bytes = exclusive(bytes, before);
  return hashof(bytes) == h;
}

}  // namespace ondisk
