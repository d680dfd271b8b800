// Picture files: every non-black pixel of screen rows 15-335 as a record, row by row, then the
// terminator 1000, 1000, 0; and the F5 and F6 keys.
#include "files/files.h"

namespace tintora {

void savefile() {
  if (!askname("Enter filename to be saved ", true)) {
    say(0, "Cancelled     \t\t\t\t\t\t\t      ");
    return;
  }
  std::array<char, 20> name{};
  filename(".pcs", name);
  say(71, "Saving takes about a minute, Please be patient");
  if (!wopen(name.data())) {
    say(71, "Can't open %s", name.data());
    return;
  }
  for (i16 y = 15; y <= 335; y++)
    for (i16 x = 0; x <= 639; x++) {
      const i16 c = quickread(x, y);
      if (c != 0) wrecord(x, y, c);
    }
  wrecord(ENDMARK, ENDMARK, 0);
  wdone("File saved", name.data());
}

void frestore() {
  if (!askname("Enter filename to be restored ", true)) {
    say(70, "Cancelled");
    return;
  }
  std::array<char, 20> name{};
  filename(".pcs", name);
  std::FILE* f = ropen(name.data());
  if (!f) {
    say(60, "File not found");
    return;
  }
  clscreen();
  funcline();
  const bool done = drawrecords(f, 0, 0, 1);
  std::fclose(f);
  if (done)
    say(0, "File restored");
  else
    shortfile(name.data());
}

void keyf5(pending& p) {
  takedown(p);
  savefile();
  crosshair();
}

void keyf6(mode m, pending& p) {
  takedown(p);
  frestore();
  legend(m);
  modeletter(m == circlemode ? 'C' : 'L');
  crosshair();
}

}  // namespace tintora
