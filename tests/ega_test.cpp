// The emulated PC under the program: the EGA's registers and display memory, the BIOS glyphs,
// the character service and console output.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include "pc/bios.h"
#include "pc/ega.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "tests/expect.h"

namespace {

using harness::celldiff;

// The index port chooses which graphics controller register the data port reaches, so the index
// has to go out first.
void gc(std::uint8_t index, std::uint8_t value) {
  pc::outp(pc::GC_INDEX, index);
  pc::outp(pc::GC_DATA, value);
}
void seq(std::uint8_t index, std::uint8_t value) {
  pc::outp(pc::SC_INDEX, index);
  pc::outp(pc::SC_DATA, value);
}

// Tests that leave a register unset lean on the state this gives: mode 16 with writes enabled to
// the four planes, no rotation and no set/reset. Calling it again inside a loop keeps one case's
// registers from leaking into the next.
void graphics() {
  pc::reset();
  pc::setvideomode(16);
}

// Bytes are compared as text so that a failure prints 0x0F rather than a decimal number or a raw
// character.
std::string hex(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%02X", v);
  return b;
}

// ---------------------------------------------------------------- reads and latches

TEST(EgaRead, EveryReadLoadsAllFourLatchesAndReturnsTheSelectedPlane) {
  graphics();
  const std::uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
  // Filling the planes directly goes round the write path, so neither the map mask nor the latches
  // play a part in the setup.
  for (int i = 0; i < 4; i++) pc::vram[1000][i] = bytes[i];
  for (int map = 0; map < 4; map++) {
    // Without this, the latches filled in the previous round would satisfy the checks below even
    // if the read loaded nothing.
    pc::latch = {0, 0, 0, 0};
    gc(pc::GC_READMAP, static_cast<std::uint8_t>(map));
    const std::uint8_t v = pc::peekb(1000);
    EXPECT_EQ(hex(v), hex(bytes[map])) << "read map " << map;
    for (int i = 0; i < 4; i++) EXPECT_EQ(hex(pc::latch[i]), hex(bytes[i])) << "latch " << i << " after read map " << map;
  }
}

TEST(EgaRead, SixteenBitPortWriteSendsLowByteToThePortAndHighByteToTheNext) {
  graphics();
  for (int i = 0; i < 4; i++) pc::vram[500][i] = static_cast<std::uint8_t>(0xA0 + i);
  for (int map = 0; map < 4; map++) {
    // The low byte picks the register and the high byte becomes its value, so a single word does
    // the work of both writes in gc().
    pc::outpw(pc::GC_INDEX, static_cast<std::uint16_t>(map << 8 | pc::GC_READMAP));
    EXPECT_EQ(pc::gcindex, pc::GC_READMAP);
    EXPECT_EQ(hex(pc::peekb(500)), hex(0xA0 + map)) << "read map " << map << " selected by one word";
  }
  pc::outpw(pc::SC_INDEX, 0x0502);  // map mask 5
  EXPECT_EQ(hex(pc::seqreg[pc::SC_MAPMASK]), hex(0x05));
}

// Offsets 10 and 20 hold opposite bytes, so the result tells which one supplied the latches: 0xF0
// if the read of offset 10 did, 0x00 if the write had reloaded them from offset 20.
TEST(EgaRead, LatchesComeFromTheLastReadNotFromTheWrittenByte) {
  graphics();
  for (int i = 0; i < 4; i++) {
    pc::vram[10][i] = 0xFF;
    pc::vram[20][i] = 0x00;
  }
  // The returned byte is not needed; the read is made for its side effect on the latches.
  pc::peekb(10);
  gc(pc::GC_BITMASK, 0x0F);  // the high four bits keep the latched byte of offset 10
  pc::pokeb(20, 0x00);
  for (int i = 0; i < 4; i++) EXPECT_EQ(hex(pc::vram[20][i]), hex(0xF0)) << "plane " << i;
}

// ---------------------------------------------------------------- the write path

struct writecase {
  const char* name;
  std::uint8_t planes[4];  // the byte at the offset before, per plane (read into the latches first)
  // In the order the write path uses them: the data is rotated, set/reset replaces it in the
  // enabled planes, the result is combined with the latch, the bit mask picks between that and the
  // latch bit by bit, and the map mask says which planes are stored. The low three bits of rotate
  // are the count, and bits 3 and 4 choose the operation: 0x08 AND, 0x10 OR, 0x18 XOR.
  std::uint8_t mapmask, setreset, enable, rotate, bitmask;
  std::uint8_t data;
  std::uint8_t after[4];
};

// The last two rows pin down the order of the stages. With rotate 0x1F, 0x01 turned right by seven
// is 0x02, and XOR with a latch of 0xFF gives 0xFD. With a count of four, 0x80 becomes 0x08 in
// planes 1 to 3, while plane 0 takes 0xFF from set/reset, cut to 0x0F by the bit mask.
const writecase writes[] = {
    {"ReplaceAllPlanes", {0x00, 0x00, 0x00, 0x00}, 0x0F, 0, 0, 0x00, 0xFF, 0x5A, {0x5A, 0x5A, 0x5A, 0x5A}},
    {"MapMaskEnablesPlanesZeroAndTwo", {0x11, 0x22, 0x33, 0x44}, 0x05, 0, 0, 0x00, 0xFF, 0xC3, {0xC3, 0x22, 0xC3, 0x44}},
    {"MapMaskZeroWritesNothing", {0x11, 0x22, 0x33, 0x44}, 0x00, 0, 0, 0x00, 0xFF, 0xC3, {0x11, 0x22, 0x33, 0x44}},
    {"BitMaskKeepsLatchedBits", {0xFF, 0x00, 0xF0, 0x0F}, 0x0F, 0, 0, 0x00, 0x81, 0x00, {0x7E, 0x00, 0x70, 0x0E}},
    {"BitMaskSetsOnePixel", {0x00, 0xFF, 0x00, 0xFF}, 0x0F, 0, 0, 0x00, 0x10, 0xFF, {0x10, 0xFF, 0x10, 0xFF}},
    {"SetResetReplacesDataInEnabledPlanes", {0x00, 0x00, 0x00, 0x00}, 0x0F, 0x05, 0x0F, 0x00, 0xFF, 0x3C, {0xFF, 0x00, 0xFF, 0x00}},
    {"SetResetOnlyWhereEnabled", {0x00, 0x00, 0x00, 0x00}, 0x0F, 0x0F, 0x03, 0x00, 0xFF, 0x3C, {0xFF, 0xFF, 0x3C, 0x3C}},
    {"AndWithLatch", {0xF0, 0x0F, 0xFF, 0x00}, 0x0F, 0, 0, 0x08, 0xFF, 0x3C, {0x30, 0x0C, 0x3C, 0x00}},
    {"OrWithLatch", {0xF0, 0x0F, 0xFF, 0x00}, 0x0F, 0, 0, 0x10, 0xFF, 0x3C, {0xFC, 0x3F, 0xFF, 0x3C}},
    {"XorWithLatch", {0xF0, 0x0F, 0xFF, 0x00}, 0x0F, 0, 0, 0x18, 0xFF, 0x3C, {0xCC, 0x33, 0xC3, 0x3C}},
    {"XorUnderBitMask", {0xF0, 0x0F, 0xFF, 0x00}, 0x0F, 0, 0, 0x18, 0x0F, 0xFF, {0xFF, 0x00, 0xF0, 0x0F}},
    {"RotateRightByThree", {0x00, 0x00, 0x00, 0x00}, 0x0F, 0, 0, 0x03, 0xFF, 0x81, {0x30, 0x30, 0x30, 0x30}},
    {"RotateRightBySevenThenXor", {0xFF, 0x00, 0xFF, 0x00}, 0x0F, 0, 0, 0x1F, 0xFF, 0x01, {0xFD, 0x02, 0xFD, 0x02}},
    {"SetResetIsNotRotated", {0x00, 0x00, 0x00, 0x00}, 0x0F, 0x01, 0x01, 0x04, 0x0F, 0x80, {0x0F, 0x08, 0x08, 0x08}},
};

TEST(EgaWrite, WriteModeZeroPath) {
  for (const writecase& c : writes) {
    graphics();
    for (int i = 0; i < 4; i++) pc::vram[4321][i] = c.planes[i];
    // Loads the latches with the case's starting bytes. It must come before pokeb, because the
    // logical operations and the bit mask work on the latches and not on what the planes hold.
    pc::peekb(4321);
    seq(pc::SC_MAPMASK, c.mapmask);
    gc(pc::GC_SETRESET, c.setreset);
    gc(pc::GC_ENABLESETRESET, c.enable);
    gc(pc::GC_DATAROTATE, c.rotate);
    gc(pc::GC_BITMASK, c.bitmask);
    pc::pokeb(4321, c.data);
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(hex(pc::vram[4321][i]), hex(c.after[i])) << c.name << ": plane " << i;
  }
}

// The neighbours hold different values from each other and from the written byte, so a write that
// spills either way shows up.
TEST(EgaWrite, WriteTouchesOnlyItsByte) {
  graphics();
  for (int i = 0; i < 4; i++) {
    pc::vram[99][i] = 0x11;
    pc::vram[101][i] = 0x22;
  }
  seq(pc::SC_MAPMASK, 0x0F);
  pc::pokeb(100, 0xFF);
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(hex(pc::vram[99][i]), "0x11");
    EXPECT_EQ(hex(pc::vram[100][i]), "0xFF");
    EXPECT_EQ(hex(pc::vram[101][i]), "0x22");
  }
}

// Offset 0xFFFF lies far beyond the 28000 bytes (80 * 350) that the screen shows, yet it must
// still store and read back. Plane 2 is checked through the read map and plane 3 directly.
TEST(EgaWrite, LastOffsetOfThePlanesIsAddressable) {
  graphics();
  seq(pc::SC_MAPMASK, 0x0F);
  pc::pokeb(0xFFFF, 0xA5);
  gc(pc::GC_READMAP, 2);
  EXPECT_EQ(hex(pc::peekb(0xFFFF)), "0xA5");
  EXPECT_EQ(hex(pc::vram[0xFFFF][3]), "0xA5");
}

// These ports belong to other parts of the adapter, such as the palette and the CRT controller.
// Writing to them must leave the sequencer and graphics controller registers as they were.
TEST(EgaWrite, PortsNotModelledAreIgnored) {
  graphics();
  const auto seqbefore = pc::seqreg;
  const auto gcbefore = pc::gcreg;
  for (std::uint16_t port : {0x3C0, 0x3C2, 0x3C6, 0x3C8, 0x3C9, 0x3D4, 0x3D5, 0x3DA})
    pc::outp(port, 0x5A);
  EXPECT_EQ(pc::seqreg, seqbefore);
  EXPECT_EQ(pc::gcreg, gcbefore);
}

TEST(EgaScreen, PixelColourIsTheFourPlaneBits) {
  graphics();
  // Offset 80 * 2 + 3 holds pixels 24-31 of row 2; bit 7 is the leftmost.
  pc::vram[163][0] = 0x80;
  pc::vram[163][1] = 0x81;
  pc::vram[163][2] = 0x01;
  pc::vram[163][3] = 0x81;
  // Pixel 24 is bit 7 of the four bytes: set in planes 0, 1 and 3, so 1 + 2 + 8 = 11. Pixel 31 is
  // bit 0: set in planes 1, 2 and 3, so 2 + 4 + 8 = 14.
  EXPECT_EQ(pc::pixel(24, 2), 11);
  EXPECT_EQ(pc::pixel(31, 2), 14);
  EXPECT_EQ(pc::pixel(25, 2), 0);
}

// The front ends' road from the planes: every pixel's colour read from its four plane bits, bit 7
// of a byte leftmost, and a black screen in text mode.
TEST(EgaScreen, ScreenshotIsEveryPixelsFourPlaneBits) {
  graphics();
  // A fixed seed makes a failure repeat exactly. The unsigned product wraps at 32 bits, and the
  // byte is taken from bit 16 up because the lowest bits of such a generator repeat after a short
  // cycle.
  std::uint32_t seed = 1;
  for (auto& offset : pc::vram)
    for (auto& plane : offset) plane = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  std::array<std::uint8_t, pc::SCREENW * pc::SCREENH> shot{};
  pc::screenshot(shot);
  for (int y = 0; y < pc::SCREENH; y++)
    for (int x = 0; x < pc::SCREENW; x++) {
      int want = 0;
      // For example, pixel (10, 1) lies in byte 1 * 80 + 1 = 81, and 7 - 2 = 5 is the shift that
      // brings its bit down. Plane i then contributes bit i of the colour.
      for (int i = 0; i < 4; i++) want |= (pc::vram[static_cast<std::size_t>(y * 80 + x / 8)][i] >> (7 - x % 8) & 1) << i;
      // ASSERT stops at the first wrong pixel; EXPECT could print a message for every pixel of the
      // screen.
      ASSERT_EQ(shot[static_cast<std::size_t>(y * pc::SCREENW + x)], want) << "pixel (" << x << ", " << y << ")";
      ASSERT_EQ(pc::pixel(x, y), want) << "pixel (" << x << ", " << y << ")";
    }
  // Assigned directly because setvideomode would clear the planes, and a black result would then
  // prove nothing.
  pc::videomode = 3;  // the planes as they were, as if text mode showed them
  // The buffer still holds the random picture, so the zeros counted below must have been written
  // by this call.
  pc::screenshot(shot);
  EXPECT_EQ(std::count(shot.begin(), shot.end(), 0), pc::SCREENW * pc::SCREENH) << "text mode shows black";
}

TEST(EgaScreen, SettingEitherModeClearsThePlanesAndHomesTheCursor) {
  for (int mode : {16, 3}) {
    graphics();
    // Offset 27999 is the last byte on the screen, 80 * 350 - 1, so a clear that stops short is
    // caught.
    for (int i = 0; i < 4; i++) pc::vram[27999][i] = 0xFF;
    pc::setcursor(0, 40, 12);
    // In the first round this sets the mode that is already active, which must clear the planes
    // and home the cursor all the same.
    pc::setvideomode(static_cast<std::uint8_t>(mode));
    for (int i = 0; i < 4; i++) EXPECT_EQ(pc::vram[27999][i], 0) << "mode " << mode << ", plane " << i;
    EXPECT_EQ(pc::curcol, 0) << "mode " << mode;
    EXPECT_EQ(pc::currow, 0) << "mode " << mode;
  }
  pc::setvideomode(3);
  pc::vram[0][0] = 0xFF;
  EXPECT_EQ(pc::pixel(0, 0), 0) << "mode 3 shows no pixels";
}

// ---------------------------------------------------------------- glyphs

// The console font, read here independently of the program's conversion.
struct font {
  std::vector<std::array<std::uint8_t, 14>> glyph;
  std::map<int, int> unicode;  // code point -> glyph index
};

// On failure the font comes back with no glyphs, which the caller has to check. A missing file
// also ends there: the pipe opens, but it delivers too few bytes to pass the header test.
font readfont() {
  font f;
  std::FILE* p = popen("gzip -dc /usr/share/consolefonts/Uni2-VGA14.psf.gz", "r");
  if (!p) return f;
  std::vector<std::uint8_t> b;
  for (int c; (c = std::fgetc(p)) != EOF;) b.push_back(static_cast<std::uint8_t>(c));
  pclose(p);
  // A PSF version 1 header: two magic bytes, a mode byte whose bit 0 means 512 glyphs instead of
  // 256, and the bytes per glyph, which must be 14 here.
  if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04 || b[3] != 14) return f;
  const int count = (b[2] & 1) ? 512 : 256;
  std::size_t at = 4;
  for (int g = 0; g < count; g++) {
    std::array<std::uint8_t, 14> rows{};
    for (int r = 0; r < 14; r++) rows[r] = b[at++];
    f.glyph.push_back(rows);
  }
  // After the bitmaps comes one list per glyph of the code points it stands for, as little-endian
  // words ended by 0xFFFF.
  for (int g = 0; g < count && at + 1 < b.size(); g++) {
    for (;;) {
      const int u = b[at] | b[at + 1] << 8;
      at += 2;
      if (u == 0xFFFF) break;
      // A code point listed under several glyphs keeps the first of them.
      if (u != 0xFFFE && !f.unicode.count(u)) f.unicode[u] = g;
    }
  }
  return f;
}

TEST(Glyphs, CodePage437MatchesTheConsoleFont) {
  const font f = readfont();
  ASSERT_FALSE(f.glyph.empty()) << "could not read the console font";
  std::vector<std::pair<int, int>> codes;  // code page 437 code, code point
  // Printable ASCII has the same number in both sets; the shades and the full block below need
  // their Unicode values spelled out.
  for (int c = 32; c <= 126; c++) codes.push_back({c, c});
  codes.push_back({176, 0x2591});
  codes.push_back({177, 0x2592});
  codes.push_back({178, 0x2593});
  codes.push_back({219, 0x2588});
  for (auto [code, u] : codes) {
    // Has to come before at(), which throws on a missing key.
    ASSERT_TRUE(f.unicode.count(u)) << "code point " << u << " missing from the font";
    const auto& want = f.glyph[f.unicode.at(u)];
    for (int r = 0; r < 14; r++)
      ASSERT_EQ(hex(pc::glyphs[code][r]), hex(want[r])) << "glyph " << code << ", row " << r;
  }
}

// Needs no font file, and guards what other tests build on: fillcell() paints a whole cell only if
// glyph 219 has every bit set.
TEST(Glyphs, BlankAndSolidBlock) {
  for (int r = 0; r < 14; r++) {
    EXPECT_EQ(pc::glyphs[32][r], 0) << "space, row " << r;
    EXPECT_EQ(pc::glyphs[219][r], 0xFF) << "solid block, row " << r;
  }
}

// ---------------------------------------------------------------- character service and console output

void fillcell(int column, int row, int colour) {
  // Leaves the cursor on the filled cell, since the character service does not advance it. Tests
  // therefore place the cursor again before their own output.
  pc::setcursor(0, static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
  pc::writecharattr(0, 219, static_cast<std::uint8_t>(colour), 1);
}

TEST(CharacterService, ReplacesTheCellWithGlyphOnBlackAndKeepsTheCursor) {
  graphics();
  // The coloured block underneath exposes any cell pixel that the glyph's black background fails
  // to replace.
  fillcell(10, 5, 9);
  pc::setcursor(0, 10, 5);
  pc::writecharattr(0, 'A', 14, 1);
  EXPECT_EQ(celldiff(10, 5, 'A', 14), "");
  EXPECT_EQ(pc::curcol, 10);
  EXPECT_EQ(pc::currow, 5);
  EXPECT_EQ(pc::textcell[5][10], 'A');
}

TEST(CharacterService, XorFormCombinesGlyphWithTheCell) {
  graphics();
  pc::setcursor(0, 3, 7);
  pc::writecharattr(0, 'W', 14, 1);
  // Bit 7 of the attribute asks for XOR, and the low bits stay the colour. Drawing the same glyph
  // twice gives 14 ^ 14 = 0.
  pc::writecharattr(0, 'W', 14 + 128, 1);
  EXPECT_EQ(celldiff(3, 7, 'W', 0), "") << "the same glyph XORed in the same colour leaves the cell black";

  fillcell(4, 7, 1);
  pc::setcursor(0, 4, 7);
  pc::writecharattr(0, 'g', 14 + 128, 1);
  // Glyph pixels become 1 ^ 14 = 15, and the last argument is the colour expected around them.
  EXPECT_EQ(celldiff(4, 7, 'g', 1 ^ 14, 1), "") << "glyph pixels XOR 14 over blue, the rest keeps its blue";
}

TEST(ConsoleOutput, LightGreyOnBlackMovingRight) {
  graphics();
  // Six cells, one for each character of "-42|ab", are painted first so that the output has to
  // bring its own black background.
  for (int c = 0; c < 6; c++) fillcell(20 + c, 3, 12);
  pc::setcursor(0, 20, 3);
  pc::cprintf("%d|%s", -42, "ab");
  const std::string text = "-42|ab";
  for (int c = 0; c < 6; c++) {
    EXPECT_EQ(celldiff(20 + c, 3, text[c], 7), "");
    EXPECT_EQ(pc::textcell[3][20 + c], text[c]);
  }
  EXPECT_EQ(pc::curcol, 26);
  EXPECT_EQ(pc::currow, 3);
}

// Starting at column 78, x and y fill the row and z lands in column 0 of the next, leaving the
// cursor after it at column 1.
TEST(ConsoleOutput, WrapsToTheNextRowAfterColumn79) {
  graphics();
  pc::setcursor(0, 78, 3);
  pc::cprintf("xyz");
  EXPECT_EQ(pc::textcell[3][78], 'x');
  EXPECT_EQ(pc::textcell[3][79], 'y');
  EXPECT_EQ(pc::textcell[4][0], 'z');
  EXPECT_EQ(celldiff(0, 4, 'z', 7), "");
  EXPECT_EQ(pc::curcol, 1);
  EXPECT_EQ(pc::currow, 4);
}

TEST(ConsoleOutput, TabBlanksToTheNextMultipleOfEight) {
  struct tabcase {
    int start;
    const char* text;
    int blankfrom, blankto;  // cells blanked by the tab
    int end;                 // cursor column afterwards
  };
  // A tab that starts on a multiple of eight still moves a full eight cells, so 8 goes to 16.
  // Eight tabs and six spaces end at 64 + 6 = 70. In the last case a stands at 9, the tab blanks
  // 10 to 15, b stands at 16 and the cursor stops at 17.
  const tabcase cases[] = {
      {3, "\t", 3, 7, 8},
      {0, "\t", 0, 7, 8},
      {8, "\t", 8, 15, 16},
      {0, "\t\t\t\t\t\t\t\t      ", 0, 69, 70},
      {9, "a\tb", 10, 15, 17},
  };
  for (const tabcase& c : cases) {
    graphics();
    // Painting the whole row makes both kinds of error visible: a cell the tab missed and a cell
    // it blanked beyond its stop.
    for (int col = 0; col < 80; col++) fillcell(col, 2, 5);
    pc::setcursor(0, static_cast<std::uint8_t>(c.start), 2);
    pc::cprintf("%s", c.text);
    for (int col = c.blankfrom; col <= c.blankto; col++)
      EXPECT_EQ(celldiff(col, 2, ' ', 7), "") << "start " << c.start;
    EXPECT_EQ(celldiff(c.end, 2, 219, 5), "") << "start " << c.start << ": the cell after the output keeps its block";
    // With a start of 0 there is no cell to the left to look at.
    if (c.start > 0) {
      EXPECT_EQ(celldiff(c.start - 1, 2, 219, 5), "") << "start " << c.start;
    }
    EXPECT_EQ(pc::curcol, c.end) << "start " << c.start;
    EXPECT_EQ(pc::currow, 2) << "start " << c.start;
  }
}

}  // namespace

namespace {

// ---------------------------------------------------------------- keyboard

TEST(Keyboard, ExtendedKeyComesAsZeroThenItsScanCode) {
  pc::reset();
  EXPECT_EQ(pc::kbhit(), 0);
  pc::pushkey('a');
  // The zero marks an extended key and 72 is the scan code of the up arrow. The pair takes two
  // getch() calls, so a reader that gets 0 must read once more, or the 72 would pass for a plain
  // key.
  pc::pushkey(0);
  pc::pushkey(72);
  EXPECT_NE(pc::kbhit(), 0);
  EXPECT_EQ(pc::getch(), 'a');
  EXPECT_NE(pc::kbhit(), 0) << "the extended key is still waiting";
  EXPECT_EQ(pc::getch(), 0);
  EXPECT_EQ(pc::getch(), 72);
  EXPECT_EQ(pc::kbhit(), 0);
}

}  // namespace
