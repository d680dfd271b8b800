// What picture and block files share: the file-name rule, the record layout, and a writer that
// replaces a file only once the new one is complete, so a failed save never costs the old picture.
#include "files/files.h"
#include "pc/dos.h"

namespace tintora {

namespace {

std::FILE* out = nullptr;
bool outok = false;
std::array<std::uint8_t, 4096> outbuf{};  // bytes not yet handed to the file
std::size_t outlen = 0;

void drain() {
  if (outok && outlen && std::fwrite(outbuf.data(), 1, outlen, out) != outlen) outok = false;
  outlen = 0;
}
std::array<char, 40> target{};     // the file being replaced or created
std::array<char, 48> temporary{};  // the new file until it is complete

}  // namespace

bool askname(const char* prompt, bool fresh) {
  if (fresh) words[0] = 0;
  wordprompt(prompt);
  return words[0] != 0;
}

void filename(const char* ext, std::array<char, 20>& name) {
  std::array<char, 20> test{};
  std::snprintf(test.data(), test.size(), "%.8s", words.data());  // the name is cut after its eighth character
  std::snprintf(name.data(), name.size(), "%s%s", test.data(), ext);
}

bool wopen(const char* name) {
  pc::dosname(name, target.data(), target.size());
  std::snprintf(temporary.data(), temporary.size(), "%s.new", target.data());
  out = std::fopen(temporary.data(), "wb");
  outok = out != nullptr;
  outlen = 0;
  return outok;
}

void wbyte(int v) {
  outbuf[outlen++] = static_cast<std::uint8_t>(v & 0xFF);
  if (outlen == outbuf.size()) drain();
}

void wword(i16 v) {
  wbyte(v & 0xFF);
  wbyte((v >> 8) & 0xFF);
}

void wrecord(i16 x, i16 y, i16 color) {
  wword(x);
  wword(y);
  wbyte(color);
}

void wtext(const char* text) {
  for (; *text; text++) wbyte(*text);
}

bool wclose() {
  drain();
  if (std::fflush(out) != 0) outok = false;
  if (std::fclose(out) != 0) outok = false;
  out = nullptr;
  if (outok && std::rename(temporary.data(), target.data()) != 0) outok = false;
  if (!outok) std::remove(temporary.data());
  return outok;
}

void wdone(const char* saved, const char* name) {
  if (wclose())
    message(71, saved);
  else
    say(71, "Can't write %s", name);
}

void shortfile(const char* name) { say(71, "File %s ends before its end record", name); }

std::FILE* ropen(const char* name) { return pc::dosopen(name, "rb"); }

pixels decode(const record& r) {
  return {static_cast<i16>(r[0] | (r[1] << 8)), static_cast<i16>(r[2] | (r[3] << 8)), static_cast<std::int8_t>(r[4])};
}

bool onscreen(int x, int y) { return x >= 0 && x < 640 && y >= 0 && y < 350; }

// Records are read in batches of 1,000, one record a read, and drawn until the terminator; a file that
// ends before it stops there. Records off the screen come only from damaged files and are left out.
bool drawrecords(std::FILE* f, int left, int bottom, int ydir) {
  std::array<record, 1005> buffer;
  for (;;) {
    // The records lie packed in the buffer as in the file, so one read takes a whole batch.
    const int n = static_cast<int>(std::fread(buffer.data(), sizeof(record), 1000, f));
    for (int i = 0; i < n; i++) {
      const pixels p = decode(buffer[i]);
      if (p.x == ENDMARK) return true;
      const int x = left + p.x, y = bottom + ydir * p.y;
      if (onscreen(x, y)) quickplot(static_cast<i16>(x), static_cast<i16>(y), p.z);
    }
    if (n < 1000) return false;
  }
}

}  // namespace tintora
