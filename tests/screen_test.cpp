// The screen: pixels in plane and screen coordinates, the text cells, the legends, the messages of
// the message line with their padded lengths, and the overlays as a front end is told of them.
#include <gtest/gtest.h>
#include <functional>
#include <set>
#include <string>
#include <vector>
#include "loop/loop.h"
#include "pc/bios.h"
#include "pc/ega.h"
#include "pc/machine.h"
#include "screen/screen.h"
#include "tests/expect.h"
#include "tests/front.h"

namespace {

using harness::celldiff;
using harness::graphics;
using tintora::i16;

// Every pixel of the screen in one colour, straight into the planes.
void fillscreen(int colour) {
  // Each plane holds 28,000 bytes, 80 a row for 350 rows, and plane i carries bit i of the colour:
  // colour 6 fills planes 1 and 2 with 0xFF and planes 0 and 3 with 0.
  for (int i = 0; i < 4; i++)
    for (int o = 0; o < 28000; o++) pc::vram[o][i] = (colour >> i & 1) ? 0xFF : 0x00;
}

// First pixel of the screen that is not as expected, or empty.
std::string screendiff(const std::function<int(int, int)>& want) {
  // The scan runs row by row from the top left, so the pixel reported is the topmost wrong one,
  // and the leftmost in its row.
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++)
      if (pc::pixel(x, y) != want(x, y))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(pc::pixel(x, y)) +
               ", expected " + std::to_string(want(x, y));
  return "";
}

// Display memory writes as the program makes them, with the registers that steer them.
struct memwriteentry {
  // Byte offset into display memory: row * 80 + column / 8.
  std::uint16_t offset;
  std::uint8_t value, mapmask, bitmask;
};
std::vector<memwriteentry> memwrites;
void recordwrite(std::uint16_t offset, std::uint8_t value) {
  // The registers are copied inside the callback because the program changes them between writes;
  // read after the drawing they would show just the final state.
  memwrites.push_back({offset, value, pc::seqreg[pc::SC_MAPMASK], pc::gcreg[pc::GC_BITMASK]});
}
// Records for as long as the object lives. Construct it after the set-up drawing, so that the list
// starts empty and holds the writes under test alone; the destructor unhooks the recorder even
// when an ASSERT leaves the test early.
struct watch {
  watch() {
    memwrites.clear();
    pc::watchmemory(recordwrite);
  }
  ~watch() { pc::watchmemory(nullptr); }
};

// ---------------------------------------------------------------- plane to screen

TEST(PlaneToScreen, RowsOfTheMappingTable) {
  // The rows fit 175 less y * 93 / 128 rounded down. For y = 2, 186 / 128 gives 1 and row 174; for
  // y = -1, -93 / 128 rounds down to -1 and row 176. So 0 and 1 share row 175, and rounding toward
  // zero instead would put -1 there too.
  const struct {
    int y, py;
  } rows[] = {{242, 0}, {223, 13}, {222, 14}, {220, 16}, {2, 174},     {1, 175},
              {0, 175}, {-1, 176}, {-2, 177}, {-215, 332}, {-220, 335}, {-239, 349}};
  for (auto r : rows) {
    graphics();
    tintora::plots(0, static_cast<i16>(r.y), 9);
    // The comparison covers the whole screen, so a pixel set anywhere else fails as well as a
    // missing one.
    EXPECT_EQ(screendiff([&](int x, int y) { return x == 319 && y == r.py ? 9 : 0; }), "") << "plots(0, " << r.y << ", 9)";
    EXPECT_EQ(tintora::readpixel(0, static_cast<i16>(r.y)), 9) << "readpixel(0, " << r.y << ")";
  }
}

TEST(PlaneToScreen, ColumnsRunFromMinus319To320) {
  // The screen column is x + 319, which puts plane column 0 at 319, left of the middle, and leaves
  // room for 320 on the right but not for -320 on the left.
  const struct {
    int x, px;
  } cols[] = {{-319, 0}, {-1, 318}, {0, 319}, {1, 320}, {320, 639}};
  for (auto c : cols) {
    graphics();
    tintora::plots(static_cast<i16>(c.x), -2, 12);
    EXPECT_EQ(screendiff([&](int x, int y) { return x == c.px && y == 177 ? 12 : 0; }), "") << "plots(" << c.x << ", -2, 12)";
  }
}

TEST(PlaneToScreen, ProductBeyondSixteenBitsWraps) {
  // y * 93 taken as a signed 16-bit number: 353 * 93 = 32,829 becomes -32,707, row 431;
  // -353 * 93 becomes 32,707, row -80, and 80 * -80 + 40 cut to 16 bits is 59,176.
  const struct {
    // 352 * 93 = 32,736 still fits in 16 bits and gives row 175 - 255 = -80 without wrapping, the
    // same row that -353 reaches by wrapping. For 353, row 431 gives 431 * 80 + 40 = 34,520.
    int y;
    std::uint16_t offset;
  } cases[] = {{353, 34520}, {-353, 59176}, {352, 59176}};
  for (auto c : cases) {
    graphics();
    // These offsets lie past the 28,000 visible bytes, where no pixel shows the result, so the
    // test looks at the writes themselves.
    watch w;
    tintora::plots(1, static_cast<i16>(c.y), 15);
    ASSERT_EQ(memwrites.size(), 2u) << "plots(1, " << c.y << ", 15)";
    for (const auto& m : memwrites) {
      EXPECT_EQ(m.offset, c.offset) << "plots(1, " << c.y << ", 15)";
      // Plane column 1 is screen column 320, the leftmost pixel of byte 40, hence the top bit.
      EXPECT_EQ(m.bitmask, 0x80) << "plots(1, " << c.y << ", 15)";
    }
  }
}

// ---------------------------------------------------------------- screen pixels off the row

TEST(ScreenPixels, OffsetsOfNegativeAndTooLargeColumns) {
  // The byte is py * 80 + px / 8 with no check against the row's ends. Column 700 is byte 87,
  // seven past the row's 80, so it lands on row 101 at 7 * 8 + 4 = 60. Column -8 is byte -1, the
  // last of row 99, which starts at pixel 632. A negative column that is no multiple of 8 gets an
  // empty mask and reaches no pixel.
  const struct {
    int px, py;
    int tx, ty;  // the pixel reached, or -1 when the mask is 0
  } cases[] = {
      {640, 100, 0, 101},  {647, 100, 7, 101},   {700, 100, 60, 101}, {-8, 100, 632, 99}, {-16, 100, 624, 99},
      {-1, 100, -1, -1},   {-7, 100, -1, -1},    {-9, 100, -1, -1},   {-15, 100, -1, -1}, {639, 349, 639, 349},
  };
  using plotfn = void (*)(i16, i16, i16);
  using readfn = i16 (*)(i16, i16);
  const struct {
    const char* name;
    plotfn plot;
    readfn read;
  } routines[] = {{"quickplot", tintora::quickplot, tintora::quickread},
                  {"blockplot", tintora::blockplot, tintora::blockread}};
  for (auto r : routines)
    for (auto c : cases) {
      graphics();
      // Colour 6 rather than black tells a pixel that was read, 6, from a read through an empty
      // mask, 0.
      fillscreen(6);
      const std::string what = std::string(r.name) + "(" + std::to_string(c.px) + ", " + std::to_string(c.py) + ")";
      EXPECT_EQ(r.read(static_cast<i16>(c.px), static_cast<i16>(c.py)), c.tx < 0 ? 0 : 6) << what << ", read before";
      r.plot(static_cast<i16>(c.px), static_cast<i16>(c.py), 9);
      EXPECT_EQ(screendiff([&](int x, int y) { return x == c.tx && y == c.ty ? 9 : 6; }), "") << what;
      EXPECT_EQ(r.read(static_cast<i16>(c.px), static_cast<i16>(c.py)), c.tx < 0 ? 0 : 9) << what << ", read after";
      // spot must name the pixel that the plot really changed, after the wrap into a neighbouring
      // row: (640, 100) is told as 101 * 640 + 0, and an empty mask as -1.
      EXPECT_EQ(tintora::spot(static_cast<i16>(c.px), static_cast<i16>(c.py)), c.tx < 0 ? -1 : c.ty * 640 + c.tx)
          << what << ", the pixel it is told to set";
    }
  // Row 350 starts at byte 28,000, the first one beyond the picture, so there is no pixel to name
  // although the mask is not empty.
  EXPECT_EQ(tintora::spot(100, 350), -1) << "past the last row, off the screen";
}

// Plane column -320 becomes screen column -1, whose mask is empty: the same case as above, reached
// through the plane routines.
TEST(ScreenPixels, PlaneColumnMinus320ChangesNothingAndReadsZero) {
  graphics();
  fillscreen(15);
  tintora::plots(-320, 10, 9);
  EXPECT_EQ(screendiff([](int, int) { return 15; }), "");
  EXPECT_EQ(tintora::readpixel(-320, 10), 0);
}

TEST(ScreenPixels, WriteSetsItsPixelAndKeepsTheOtherSevenOfTheByte) {
  // Screen pixels 80-87 of row 50 share one byte; plane (-236, 173) is screen (83, 50).
  for (int k = 0; k < 16; k++)
    for (int bit = 0; bit < 8; bit++) {
      graphics();
      // The eight neighbours get eight different colours, 0 to 7 for an even k and 8 to 15 for an
      // odd one, so a write that disturbs any plane of another pixel shows. With k = 5 and bit =
      // 2, pixel 82 goes from 10 to 5 while 81 must stay 9 and 83 must stay 11.
      for (int i = 0; i < 8; i++) tintora::quickplot(static_cast<i16>(80 + i), 50, static_cast<i16>(i + 8 * (k & 1)));
      tintora::plots(static_cast<i16>(80 + bit - 319), 173, static_cast<i16>(k));
      for (int i = 0; i < 8; i++) {
        const int want = i == bit ? k : i + 8 * (k & 1);
        ASSERT_EQ(pc::pixel(80 + i, 50), want) << "colour " << k << " at pixel " << 80 + bit << ": pixel " << 80 + i;
      }
      // Both readers must agree on the pixel, one by plane coordinates and one by screen
      // coordinates.
      ASSERT_EQ(tintora::readpixel(static_cast<i16>(80 + bit - 319), 173), k) << "colour " << k << " at " << 80 + bit;
      ASSERT_EQ(tintora::quickread(static_cast<i16>(80 + bit), 50), k) << "colour " << k << " at " << 80 + bit;
    }
}

TEST(ScreenPixels, WriteGoesThroughTheRegistersInItsOrder) {
  graphics();
  watch w;
  tintora::quickplot(100, 50, 5);
  // Two writes make a pixel. The first clears its bit in all four planes, the second sets it in
  // the planes of the colour, here 0 and 2 for colour 5. In the other order the pixel would end
  // black, and without the first write the old colour's planes would stay set and mix with the
  // new.
  ASSERT_EQ(memwrites.size(), 2u);
  // 50 * 80 + 100 / 8 = 4,012, and 100 % 8 = 4 gives the mask 0x80 >> 4 = 0x08.
  EXPECT_EQ(memwrites[0].offset, 4012);
  EXPECT_EQ(memwrites[0].value, 0x00);
  EXPECT_EQ(memwrites[0].mapmask, 0x0F);
  EXPECT_EQ(memwrites[0].bitmask, 0x08);
  EXPECT_EQ(memwrites[1].offset, 4012);
  EXPECT_EQ(memwrites[1].value, 0xFF);
  EXPECT_EQ(memwrites[1].mapmask, 0x05);
  EXPECT_EQ(memwrites[1].bitmask, 0x08);
  // The registers must be left so that a plain byte write reaches all four planes and all eight
  // pixels; a narrowed mask left behind would cut into whatever is drawn next.
  EXPECT_EQ(pc::seqreg[pc::SC_MAPMASK], 0x0F) << "map mask afterwards";
  EXPECT_EQ(pc::gcreg[pc::GC_DATAROTATE], 0x00) << "function select afterwards";
  EXPECT_EQ(pc::gcreg[pc::GC_BITMASK], 0xFF) << "bit mask afterwards";
}

TEST(ScreenPixels, ReadWritesNothingAndLeavesReadMapThree) {
  graphics();
  tintora::quickplot(200, 20, 10);
  // The watch starts after the plot, whose own two writes would otherwise be in the list.
  watch w;
  EXPECT_EQ(tintora::quickread(200, 20), 10);
  EXPECT_TRUE(memwrites.empty());
  // The adapter returns one plane a read, so a colour is put together from several reads with the
  // read map changed between them; the register keeps the last plane chosen.
  EXPECT_EQ(pc::gcreg[pc::GC_READMAP], 3);
  EXPECT_EQ(pc::gcreg[pc::GC_MODE], 0);
}

// ---------------------------------------------------------------- text cells

TEST(TextCells, WritecharXorOverTheSameGlyphLeavesTheCellBlack) {
  graphics();
  tintora::cursor(12, 9);
  tintora::writechar('M', 14);
  EXPECT_EQ(celldiff(12, 9, 'M', 14), "");
  // Bit 7 of the attribute makes the BIOS combine the glyph with the screen by exclusive or, so
  // drawing the same glyph in the same colour again cancels it: 14 xor 14 is 0.
  tintora::writechar('M', 14 + 128);
  EXPECT_EQ(celldiff(12, 9, ' ', 0), "");
  // Writing a character leaves the cursor in place, which is why the second writechar hits the
  // same cell without another cursor call.
  EXPECT_EQ(pc::curcol, 12);
  EXPECT_EQ(pc::currow, 9);
}

TEST(TextCells, ClscreenBlanksEverythingAndHomesTheCursor) {
  graphics();
  fillscreen(13);
  tintora::cursor(30, 10);
  tintora::writechar('A', 4);
  tintora::clscreen();
  EXPECT_EQ(pc::videomode, 16);
  EXPECT_EQ(screendiff([](int, int) { return 0; }), "");
  // The record of characters is indexed by row, then column, and has to be wiped along with the
  // pixels, or it would still report text that is no longer on the screen.
  EXPECT_NE(pc::textcell[10][30], 'A');
  EXPECT_EQ(pc::curcol, 0);
  EXPECT_EQ(pc::currow, 0);
}

// ---------------------------------------------------------------- legends

TEST(Legend, BothLegendsCellByCell) {
  const struct {
    const char* name;
    void (*draw)();
    std::string text;
  } legends[] = {
      {"funcline", tintora::funcline,
       harness::linelegend},
      {"func1line", tintora::func1line,
       harness::circlelegend},
  };
  for (const auto& l : legends) {
    ASSERT_EQ(l.text.size(), 80u);
    graphics();
    // On a blue screen a legend cell that does not paint its own black background shows up in
    // celldiff.
    fillscreen(1);
    l.draw();
    const std::vector<int> colours = harness::legendcolours(l.text);
    for (int k = 0; k < 80; k++) {
      EXPECT_EQ(static_cast<char>(pc::textcell[24][k]), l.text[k]) << l.name << ", cell " << k;
      EXPECT_EQ(celldiff(k, 24, l.text[k], colours[k]), "") << l.name;
    }
  }
  // A few cells with their colours written out, so that the colours do not rest on legendcolours
  // alone: the key name in 3, or 14 for F10, and the dash in 7.
  graphics();
  tintora::funcline();
  EXPECT_EQ(celldiff(0, 24, 'F', 3), "");
  EXPECT_EQ(celldiff(1, 24, '1', 3), "");
  EXPECT_EQ(celldiff(2, 24, '-', 7), "");
  EXPECT_EQ(celldiff(72, 24, 'F', 14), "");
  EXPECT_EQ(celldiff(74, 24, '0', 14), "");
  EXPECT_EQ(celldiff(75, 24, '-', 7), "");
}

// ---------------------------------------------------------------- messages and their padding

// The program in this process. Each step runs when the program next waits for a key, then queues its keys;
// when the steps are used up the program is stopped where it waits.
struct step {
  // May be empty when the step has nothing to do but type.
  std::function<void()> action;
  std::vector<int> keys;
};
std::vector<step> steps;
std::size_t nextstep = 0;

void feed() {
  // The loop goes on past a step without keys, since the program needs a key before it can run on.
  // An action therefore sees the screen as it stands once all earlier keys have been used. With no
  // step left the queue stays empty.
  while (nextstep < steps.size() && !pc::keywaiting()) {
    const step& s = steps[nextstep++];
    if (s.action) s.action();
    harness::keys(s.keys);
  }
}

// Plays the steps from a fixed start and returns with the screen and the program's variables as
// they were at the last wait, for the caller to inspect.
void play(std::vector<step> s) {
  pc::reset();
  // These variables belong to the program, not the machine, and are set here so that no case
  // depends on the one before. With the cursor at (1, 1) and a speed of 10, End moves to (-9, -9)
  // and End*11 to (-109, -109), the positions the cases expect.
  tintora::row = 1;
  tintora::column = 1;
  tintora::t = 10;
  tintora::safe.fill(0);
  tintora::safety.fill(0);
  steps = std::move(s);
  nextstep = 0;
  harness::source = feed;
  // The space ends the title page and is queued ahead of the steps, so the first action runs after
  // that page.
  harness::keys({' '});
  try {
    tintora::main();
    ADD_FAILURE() << "the program ended";
  } catch (const harness::nokeys&) {
  }
  // The hook is global and would otherwise feed these steps to a later test.
  harness::source = nullptr;
}

// Keys written as a script: names, single characters, and NAME*N.
std::vector<int> keys(const std::string& text) {
  const struct {
    const char* name;
    int scan;
  } ext[] = {{"Up", 72},   {"Down", 80}, {"Left", 75}, {"Right", 77}, {"Home", 71}, {"End", 79},
             {"PgUp", 73}, {"PgDn", 81}, {"F1", 59},   {"F2", 60},    {"F7", 65},   {"F10", 68}};
  std::vector<int> out;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last token has no space after it: find returns npos, min cuts that to the text's length,
    // and at then passes the end and stops the loop.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string token = text.substr(at, end - at);
    at = end + 1;
    if (token.empty()) continue;
    int times = 1;
    if (const std::size_t star = token.find('*'); star != std::string::npos) {
      times = std::stoi(token.substr(star + 1));
      token = token.substr(0, star);
    }
    std::vector<int> codes;
    if (token == "Enter") codes = {13};
    else if (token == "Esc") codes = {27};
    else if (token.size() == 1) codes = {static_cast<unsigned char>(token[0])};
    // Extended keys arrive as two codes, a 0 and then the scan code.
    for (auto e : ext)
      if (token == e.name) codes = {0, e.scan};
    EXPECT_FALSE(codes.empty()) << "test key " << token;
    for (int i = 0; i < times; i++) out.insert(out.end(), codes.begin(), codes.end());
  }
  return out;
}

// The text blanked out to width, then the X of the fill up to cell 78. An X where a blank is
// expected means that the message was padded too short, a blank where an X is expected that it was
// padded too far. Cell 79 is left out, as it holds the mode letter.
std::string padded(const std::string& text, std::size_t width) {
  std::string s = text;
  s.resize(width, ' ');
  s.resize(79, 'X');
  return s;
}

TEST(MessageLine, MessagesCoverExactlyTheirPaddedLength) {
  // '~' marks a cell blanked by a tab: black, whatever the record holds.
  const std::string plot11 = "Plot first point at 1 1";
  const std::string plotfar = "Plot first point at -109 -109";
  const std::string clearq = "Do you really want to clear screen? (y or n) ";
  const struct {
    const char* name;
    const char* before;  // keys, then the message line is filled with X
    const char* after;   // keys after the fill
    std::string row0;    // cells 0-78 afterwards
    char letter;
  } cases[] = {
      {"ClearQuestion", "", "F10", padded(clearq, 70), 'L'},
      {"ClearAnsweredNo", "", "F10 n", padded("Line mode", 71), 'L'},
      {"ClearAnsweredNoPending", "End*11 Enter", "F10 n", padded(plotfar, 75), 'L'},
      {"ExitQuestion", "", "Esc", padded("Do you really want to exit? (y or n)", 70), 'L'},
      {"ExitAnsweredNo", "", "Esc n", padded("Line mode", 71), 'L'},
      {"FirstPoint", "", "Enter", padded(plot11, 69), 'L'},
      {"FirstPointFar", "End*11", "Enter", padded(plotfar, 75), 'L'},
      {"FirstPointMinusNine", "End", "Enter", padded("Plot first point at -9 -9", 71), 'L'},
      {"ColourPrompt", "Enter Right", "Enter", padded("Enter color (Color 0 erases) ", 71), 'L'},
      {"InvalidColour", "Enter Right Enter", "1 6 Enter", padded("Invalid color enter again or ESC ", 71), 'L'},
      {"LineDrawn", "Enter Right Enter", "5 Enter", padded("Line mode", 70), 'L'},
      {"LineCancelledAtColour", "Enter Right Enter", "Esc", padded("Line Cancelled", 70), 'L'},
      {"LineCancelled", "Enter Right", "Esc", padded("Line Cancelled", 71), 'L'},
      {"SpeedPrompt", "", "s", padded("Enter cursor speed (1-100) ", 71), 'L'},
      {"InvalidSpeed", "s", "0 Enter", padded("Invalid speed enter again or ESC ", 71), 'L'},
      {"SpeedSet", "s", "5 Enter", padded("Line mode", 71), 'L'},
      {"SpeedSetPending", "End*11 Enter s", "5 Enter", padded(plotfar, 75), 'L'},
      {"SpeedCancelled", "S", "Esc", padded("Line mode", 71), 'L'},
      {"CircleModeEntered", "", "F2", padded("You are now in circle mode, ESC or F2 exit", 71), 'C'},
      {"CircleModeLeft", "F2", "Esc", padded("Line Mode", 71), 'L'},
      {"CircleModeLeftByF2", "F2", "F2", padded("Line Mode", 71), 'L'},
      {"CircleSpeedSet", "F2 s", "5 Enter", padded("Circle mode", 71), 'C'},
      {"CircleFirstPoint", "F2 End*11", "Enter", padded(plotfar, 75), 'C'},
      {"CircleCancelled", "F2 Enter Right", "Esc", padded("Circle Cancelled", 71), 'C'},
      {"CircleCancelledByF2", "F2 Enter Right", "F2", padded("Circle Cancelled", 71), 'C'},
      {"CircleCancelledAtColour", "F2 Enter Right Enter", "Esc", padded("Circle Cancelled", 71), 'C'},
      {"CircleDrawn", "F2 Enter Right Enter", "5 Enter", padded("Circle mode", 71), 'C'},
      {"CircleTooBig", "F2 Enter Right*21 Enter", "5 Enter", padded("Circle too big", 71), 'C'},
      {"CircleClearQuestion", "F2", "F10", padded(clearq + std::string(19, '~') + "      ", 70), 'C'},
      {"CircleClearAnsweredNo", "F2", "F10 n", padded("Circle mode", 71), 'C'},
      {"CircleClearAnsweredNoPending", "F2 End*11 Enter", "F10 n", padded(plotfar, 75), 'C'},
  };
  for (const auto& c : cases) {
    // The fill is the second step's action, so it happens after the first step's messages are
    // drawn and before the keys whose message is under test.
    play({{nullptr, keys(c.before)}, {harness::fillx, keys(c.after)}});
    std::string got;
    for (int k = 0; k < 79; k++) got += static_cast<char>(pc::textcell[0][k]);
    std::string want = c.row0;
    for (int k = 0; k < 79; k++)
      if (want[k] == '~') got[k] = '~';
    // The recorded character of a tab cell is masked out of this comparison; the loop below still
    // demands that its pixels are black.
    EXPECT_EQ(got, want) << c.name;
    for (int k = 0; k < 79; k++) {
      const std::string d = celldiff(k, 0, want[k] == '~' ? ' ' : want[k], 7);
      if (!d.empty()) {
        ADD_FAILURE() << c.name << ": " << d;
        // One wrong cell is enough to report; a shifted message would otherwise fail in dozens.
        break;
      }
    }
    EXPECT_EQ(static_cast<char>(pc::textcell[0][79]), c.letter) << c.name << ": mode letter";
    EXPECT_EQ(celldiff(79, 0, c.letter, 7), "") << c.name << ": mode letter";
  }
}

// ---------------------------------------------------------------- what stands over the picture

// The pixels of a crosshair or marker at plane (x, y) in the order it draws them, those off the
// screen left out, as y * 640 + x.
std::vector<int> crosspixels(int x, int y) {
  std::vector<int> at;
  for (const auto& [px, py] : harness::crosshair(x, y))
    if (harness::onscreen(px, py)) at.push_back(py * 640 + px);
  return at;
}

// The array has a fixed size and just its first n entries belong to this overlay.
std::vector<int> pixelsof(const tintora::cover& c) { return std::vector<int>(c.at.begin(), c.at.begin() + c.n); }

harness::screen screennow() {
  std::array<std::uint8_t, 640 * 350> raw;
  pc::screenshot(raw);
  return harness::screen(raw.begin(), raw.end());
}

// The picture beneath the overlays in these cases: black, or the line from (1, 1) to (31, 1) in
// colour 5, which leaves out its end column.
harness::screen beneath(bool lined) {
  // At a speed of 10, Right*3 takes the cursor from 1 to 31, and the loop stops at 30 because the
  // end column is not drawn.
  harness::screen want = harness::blank();
  if (lined)
    for (int x = 1; x < 31; x++) harness::plot(want, x, 1, 5);
  return want;
}

struct pendingcase {
  const char* name;
  const char* before;  // keys, the last of them before the first Enter
  const char* after;
  bool pending;
  int mx, my;  // the marker
  int cx, cy;  // the crosshair
  bool lined;  // the picture beneath is the line
};
// Most cases draw the line first, which leaves the cursor at (31, 1); End then moves it to (21,
// -9). "OnTheLineCrosshairOnItsArm" sets the speed to 3 so that Up and Left end at (28, 4), close
// enough for the crosshair to cross the marker. "UsedForABlackLine" draws in colour 0 on black, so
// the picture stays as it was.
const pendingcase pendingcases[] = {
    {"FirstPoint", "Enter Right*3 Enter 5 Enter End", "Enter Right", true, 21, -9, 31, -9, true},
    {"UnderTheCrosshair", "Enter Right*3 Enter 5 Enter End", "Enter", true, 21, -9, 21, -9, true},
    {"OnTheLineCrosshairOnItsArm", "Enter Right*3 Enter 5 Enter s 3 Enter", "Enter Up Left", true, 31, 1, 28, 4, true},
    {"CircleCentre", "Enter Right*3 Enter 5 Enter F2", "Enter Down", true, 31, 1, 31, -9, true},
    {"UsedForABlackLine", "Enter Right*3 Enter 5 Enter End", "Enter Right Enter 0 Enter", false, 0, 0, 31, -9, true},
    {"Cancelled", "Enter Right*3 Enter 5 Enter End", "Enter Right Esc", false, 0, 0, 31, -9, true},
    {"ClearedWithTheScreen", "End", "Enter Right F10 y", false, 0, 0, 1, -9, false},
};

class PendingPoint : public testing::TestWithParam<pendingcase> {};

// The first point's marker and the crosshair are told where they are, wherever they stand, and
// uncover gives the picture as it was before the first Enter.
TEST_P(PendingPoint, IsToldWithItsMarkerAndUncoverGivesThePictureBeneath) {
  const pendingcase& c = GetParam();
  play({{nullptr, keys(c.before)}, {nullptr, keys(c.after)}});
  const harness::screen want = beneath(c.lined);
  tintora::cover got;
  tintora::covered(tintora::marker, got);
  EXPECT_EQ(tintora::marked.s, c.pending);
  if (c.pending) {
    EXPECT_EQ(tintora::marked.x1, c.mx);
    EXPECT_EQ(tintora::marked.y1, c.my);
    EXPECT_EQ(pixelsof(got), crosspixels(c.mx, c.my)) << "the marker's pixels";
    // The colours underneath must be the picture's even where the crosshair and marker overlap,
    // not those of the other overlay.
    for (int k = 0; k < got.n; k++)
      EXPECT_EQ(got.under[k], want[static_cast<std::size_t>(got.at[k])]) << "under the marker, pixel " << k;
  } else {
    EXPECT_EQ(got.n, 0) << "no marker";
  }
  // The same cover is used again, so this call must replace the marker's pixels and count with its
  // own.
  tintora::covered(tintora::crosshairs, got);
  EXPECT_EQ(pixelsof(got), crosspixels(c.cx, c.cy)) << "the crosshair's pixels";
  harness::screen shown = screennow();
  tintora::uncover(shown.data());
  // Rows 0 to 13 and 336 to 349 hold the message line and the legend, text that is not part of the
  // picture and is left out.
  EXPECT_EQ(harness::rowsdiff(want, shown, 14, 335), "");
}

INSTANTIATE_TEST_SUITE_P(Overlays, PendingPoint, testing::ValuesIn(pendingcases),
                         [](const testing::TestParamInfo<pendingcase>& i) { return std::string(i.param.name); });

struct boxcase {
  const char* name;
  const char* keys;
  bool up;
};
// "Moved" has a first point pending at (21, 1) when F7 is pressed, which the box must take down.
// "Cancelled" presses Right before Esc, and the crosshair still has to come back at (31, 1), where
// it stood before F7.
const boxcase boxcases[] = {
    {"Moved", "Enter Right*3 Enter 5 Enter Left Enter F7 Right", true},
    {"Sized", "Enter Right*3 Enter 5 Enter F7 Enter Up*2", true},
    {"Cancelled", "Enter Right*3 Enter 5 Enter F7 Right Esc", false},
};

class CutBox : public testing::TestWithParam<boxcase> {};

// The cut-and-paste box is told pixel for pixel, with the crosshair and any marker down while it is
// up, and uncover gives the picture beneath it.
TEST_P(CutBox, IsToldPixelForPixelAndUncoverGivesThePictureBeneath) {
  const boxcase& c = GetParam();
  play({{nullptr, keys(c.keys)}});
  const harness::screen want = beneath(true);
  const harness::screen shown = screennow();
  tintora::cover outline;
  tintora::covered(tintora::box, outline);
  tintora::cover hair;
  tintora::covered(tintora::crosshairs, hair);
  if (c.up) {
    // Sets, because the order of the box's pixels is not part of what is checked and a corner may
    // be told twice.
    const std::set<int> told(outline.at.begin(), outline.at.begin() + outline.n);
    std::set<int> differing;
    for (int i = 14 * 640; i < 336 * 640; i++)
      if (shown[static_cast<std::size_t>(i)] != want[static_cast<std::size_t>(i)]) differing.insert(i);
    // Without this, a box neither drawn nor told would pass the comparison below as two empty
    // sets.
    EXPECT_FALSE(told.empty());
    EXPECT_EQ(told, differing) << "the box's pixels are those that differ from the picture";
    for (int i = 0; i < outline.n; i++)
      EXPECT_EQ(outline.under[i], want[static_cast<std::size_t>(outline.at[i])]) << "under the box, pixel " << i;
    EXPECT_EQ(hair.n, 0) << "the crosshair is down";
  } else {
    EXPECT_EQ(outline.n, 0);
    EXPECT_EQ(pixelsof(hair), crosspixels(31, 1)) << "the crosshair is back";
  }
  EXPECT_FALSE(tintora::marked.s);
  harness::screen uncovered = shown;
  tintora::uncover(uncovered.data());
  EXPECT_EQ(harness::rowsdiff(want, uncovered, 14, 335), "");
}

INSTANTIATE_TEST_SUITE_P(Overlays, CutBox, testing::ValuesIn(boxcases),
                         [](const testing::TestParamInfo<boxcase>& i) { return std::string(i.param.name); });

}  // namespace
