// What picture and block files share: the file-name rule, the record layout, and a writer through
// the DOS file services, which replace a file only once the new one is complete, so a failed save
// never costs the old picture.
#include "files/files.h"
#include "pc/dos.h"
#include "pc/format.h"

namespace tintora {

namespace {

int out = -1;     // DOS handle of the file being written
bool outok = false;
std::array<std::uint8_t, 4096> outbuf{};  // bytes not yet handed to DOS
std::size_t outlen = 0;

void drain() {
  const int n = static_cast<int>(outlen);
  if (outok && n && pc::doswrite(out, outbuf.data(), n) != n) outok = false;
  outlen = 0;
}

}  // namespace

bool askname(const char* prompt, bool fresh) {
  if (fresh) words[0] = 0;
  wordprompt(prompt);
  return words[0] != 0;
}

void filename(const char* ext, std::array<char, 20>& name) {
  std::array<char, 20> test{};
  pc::sformat(test.data(), test.size(), "%.*s", pc::DOS_NAMELENGTH, words.data());
  pc::sformat(name.data(), name.size(), "%s%s", test.data(), ext);
}

bool wopen(const char* name) {
  out = pc::doscreate(name);
  outok = out >= 0;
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
  for (std::uint8_t b : encode(x, y, color)) wbyte(b);
}

bool wclose() {
  drain();
  if (pc::dosclose(out) != 0) outok = false;
  out = -1;
  return outok;
}

void wdone(const char* saved, const char* name) {
  if (wclose())
    message(BLANKW, saved);
  else
    say(BLANKW, "Can't write %s", name);
}

void shortfile(const char* name) { say(BLANKW, "File %s ends before its end record", name); }

int ropen(const char* name, int width) {
  const int f = pc::dosopen(name);
  if (f == -pc::DOS_DENIED)
    cantread(width, name);
  else if (f < 0)
    say(width, "File not found");
  return f;
}

bool onscreen(int x, int y) { return x >= 0 && x < 640 && y >= 0 && y < 350; }

// Records are read in batches of 1,000 and drawn until the terminator; a file that ends before it
// stops there. Records off the screen come only from damaged files and are left out.
static_assert(sizeof(std::array<record, 2>) == 2 * RECORDSIZE, "records lie packed, five bytes each");

bool drawrecords(int handle, int left, int bottom, int ydir) {
  std::array<record, BATCH> buffer;
  for (;;) {
    // The records lie packed in the buffer as in the file, so one read takes a whole batch.
    const int bytes = pc::dosread(handle, buffer.data()->data(), BATCH * RECORDSIZE);
    const int n = bytes > 0 ? bytes / RECORDSIZE : 0;
    for (int i = 0; i < n; i++) {
      const pixels p = decode(buffer[i]);
      if (p.x == ENDMARK) return true;
      const int x = left + p.x, y = bottom + ydir * p.y;
      if (onscreen(x, y)) quickplot(static_cast<i16>(x), static_cast<i16>(y), p.z);
    }
    if (n < BATCH) return false;
  }
}

}  // namespace tintora
