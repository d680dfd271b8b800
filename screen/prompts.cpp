// Typed input on the message line: the number and word prompts, the colour bar, the colour and
// speed prompts, and the one-key yes/no question.
#include <cstdlib>
#include <cstring>
#include "pc/bios.h"
#include "pc/keyboard.h"
#include "screen/screen.h"

namespace tintora {

std::array<char, 5> string{};
std::array<char, 20> words{};
i16 t = 10;

namespace {

bool isdigit(int k) { return k >= '0' && k <= '9'; }
bool isalnum(int k) { return isdigit(k) || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z'); }

// Backspace over the last typed character: column b holds it.
void rubout(i16 b) {
  cursor(b, 0);
  pc::cprintf(" ");
  cursor(b, 0);
}

}  // namespace

// The 0 that starts an extended key is read like any other ignored key, so its second code is then
// judged as a typed key: Alt+B (scan code 48) types "0" here, as it always has.
i16 numscan(i16 b) {
  const i16 start = b;
  int count = 0;
  string[0] = 0;
  while (b < start + 4) {
    const int k = pc::getch();
    if (isdigit(k)) {
      pc::cprintf("%c", k);
      string[count] = static_cast<char>(k);
      string[++count] = 0;
      b++;
    } else if (k == pc::KEY_ENTER && count > 0) {
      return static_cast<i16>(std::atoi(string.data()));
    } else if (k == pc::KEY_BACKSPACE && b > start) {
      rubout(b);
      b--;
      string[--count] = 0;
    } else if (k == pc::KEY_ESC) {
      return -1;
    }
  }
  return static_cast<i16>(std::atoi(string.data()));
}

// The caller presets words[0]: 0 when a name is required, 1 when Enter alone may keep the preset.
// As in numscan, an extended key's second code is judged as typed, so Up types "H".
void wordscan(i16 a) {
  const i16 start = a;
  while (a < start + 15) {
    const int k = pc::getch();
    if (isalnum(k)) {
      pc::cprintf("%c", k);
      words[a - start] = static_cast<char>(k);
      words[a - start + 1] = 0;
      a++;
    } else if (k == pc::KEY_ENTER && words[0] != 0) {
      return;
    } else if (k == pc::KEY_BACKSPACE && a > start) {
      rubout(a);
      a--;
      words[a - start] = 0;
    } else if (k == pc::KEY_ESC) {
      blank(71);
      words[0] = 0;
      return;
    }
  }
}

void colors(i16 x, i16 y, i16 color) {
  for (i16 py = y; py <= y + 8; py++)
    for (i16 px = x; px <= x + 7; px++) quickplot(px, py, color);
}

void colorline() {
  cursor(0, 24);
  pc::cprintf(" 1    2    3    4    5    6    7    8    9    10    11    12    13    14    15 ");
  for (i16 k = 1; k <= 15; k++) {
    if (k <= 9) {
      colors(static_cast<i16>(40 * (k - 1)), 338, k);
      colors(static_cast<i16>(40 * (k - 1) + 16), 338, k);
    } else {
      colors(static_cast<i16>(360 + 48 * (k - 10)), 338, k);
      colors(static_cast<i16>(384 + 48 * (k - 10)), 338, k);
    }
  }
}

i16 numprompt(const char* text) {
  blank(71);
  cursor(0, 0);
  pc::cprintf("%s", text);
  return numscan(static_cast<i16>(std::strlen(text) - 1));
}

void wordprompt(const char* text) {
  blank(71);
  cursor(0, 0);
  pc::cprintf("%s", text);
  wordscan(static_cast<i16>(std::strlen(text) - 1));
}

i16 colorprompt() {
  colorline();
  i16 color = numprompt("Enter color (Color 0 erases) ");
  while (color < -1 || color > 15) color = numprompt("Invalid color enter again or ESC ");
  return color;
}

void speedprompt() {
  const i16 old = t;
  t = numprompt("Enter cursor speed (1-100) ");
  while (t != -1 && (t < 1 || t > 100)) t = numprompt("Invalid speed enter again or ESC ");
  if (t == -1) t = old;
}

int readkey() {
  const int k = pc::getch();
  return k == 0 ? EXT + pc::getch() : k;
}

int onekey() {
  const int k = readkey();
  return k >= EXT ? 0 : k;
}

bool yesno() {
  const int k = onekey();
  return k == 'y' || k == 'Y';
}

}  // namespace tintora
