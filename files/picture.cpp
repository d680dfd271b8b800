// Picture files: every non-black pixel of screen rows 15-335 as a record, row by row, then the
// terminator 1000, 1000, 0; and the F5 and F6 keys.
#include "files/files.h"
#include "pc/dos.h"
#include "pc/session.h"

namespace tintora {

void savefile() {
  if (!askname("Enter filename to be saved ", true)) {
    say(0, "Cancelled     \t\t\t\t\t\t\t      ");
    return;
  }
  std::array<char, 20> name{};
  filename(PICTUREEXT, name);
  say(BLANKW, "Saving takes about a minute, Please be patient");
  if (!wopen(name.data())) {
    say(BLANKW, "Can't open %s", name.data());
    return;
  }
  for (i16 y = TOPROW; y <= BOTTOMROW; y++)
    for (i16 x = 0; x < PICTUREW; x++) {
      const i16 c = quickread(x, y);
      if (c != 0) wrecord(x, y, c);
    }
  // drawrecords ends on an x of 1000 alone, which no pixel can have since screen x stops at 639.
  wrecord(ENDMARK, ENDMARK, 0);
  wdone("File saved", name.data());
}

void frestore() {
  if (!askname("Enter filename to be restored ", true)) {
    say(SHORTW, "Cancelled");
    return;
  }
  std::array<char, 20> name{};
  filename(PICTUREEXT, name);
  const int f = ropen(name.data(), 60);
  // ropen has already shown its message, and leaving before clscreen keeps the current picture.
  if (f < 0) return;
  // Black pixels have no records, so without this clear the old picture would show through the
  // loaded one.
  clscreen();
  pc::stepped();
  funcline();
  // Zero offsets and direction 1 make records absolute screen positions: (10, 20) plots at x 10, y
  // 20. On false, the records already read stay drawn.
  const bool done = drawrecords(f, 0, 0, 1);
  pc::dosclose(f);
  if (done)
    say(0, "File restored");
  else
    shortfile(name.data());
}

void keyf5(mode m, pending& p) {
  takedown(p);
  savefile();
  putback(m, 0);
}

void keyf6(mode m, pending& p) {
  takedown(p);
  frestore();
  putback(m, PUT_LEGEND | PUT_LETTER);
}

}  // namespace tintora
