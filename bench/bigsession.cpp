// The long session of the journal's figures: the picture of noise and the script of keys.
#include "bench/bigsession.h"
#include <array>
#include <fstream>
#include <random>

namespace bigsession {

std::vector<std::uint8_t> picture() {
  // Every pixel of the picture area in a colour of its own, black about once in fifty: the records
  // of a photo converted with dithering, 984 KB.
  std::vector<std::uint8_t> file;
  // The fixed seed gives the same bytes on each run, so figures from different runs stay
  // comparable.
  std::mt19937 random(7);
  // Low byte first: 335 becomes 0x4F, 0x01.
  auto word = [&](int v) {
    file.push_back(static_cast<std::uint8_t>(v & 0xFF));
    file.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  for (int y = 15; y <= 335; y++)
    for (int x = 0; x < 640; x++) {
      const unsigned r = random();
      // A black pixel gets no record, so about 201,500 of the 205,440 pixels are written at five
      // bytes each.
      if (r % 52 == 0) continue;
      word(x);
      word(y);
      file.push_back(static_cast<std::uint8_t>(1 + (r >> 8) % 15));
    }
  // An x of 1000 lies past the last column, 639, and so marks the end of the records.
  word(1000);
  word(1000);
  file.push_back(0);
  return file;
}

std::string script(std::size_t keys, bool undo) {
  std::string out = "# A long session: moves, lines, fills and loads of a large picture.\nSpace\n";
  // Starts at 1 because Space is already in the text.
  std::size_t n = 1;
  std::mt19937 random(1);
  const std::array<const char*, 4> moves = {"Up", "Down", "Left", "Right"};
  auto key = [&](const std::string& token) {
    out += token;
    out += ++n % 16 ? ' ' : '\n';
  };
  // A step comes to 97 to 102 keys; the loop after the steps tops up any shortfall with moves.
  const std::size_t steps = keys / 100;
  for (std::size_t step = 0; step < steps; step++) {
    for (int m = 0; m < 94; m++) key(moves[random() % 4]);
    const std::string colour = std::to_string(1 + random() % 15);
    // First at step 50, so a million keys make 10,000 steps and 100 loads.
    if (step % 100 == 50) {
      key("F6");
      for (const char* c = PICTURE; *c; c++) key(std::string(1, *c));
      key("Enter");
    } else if (step % 10 < 4) {
      key("F3");
      for (char c : colour) key(std::string(1, c));
      key("Enter");
    } else {
      key("Enter");
      for (int m = 0; m < 3; m++) key(moves[random() % 4]);
      key("Enter");
      for (char c : colour) key(std::string(1, c));
      key("Enter");
    }
    // These lines bypass key, so both variants hold the same keys; step 19 is undone, step 39
    // undone and redone.
    if (undo && step % 20 == 19) out += "\nUndo\n";
    if (undo && step % 40 == 39) out += "Redo\n";
  }
  while (n < keys) key(moves[random() % 4]);
  return out + "\n";
}

bool write(const std::string& folder, const std::string& path, std::size_t keys, bool undo) {
  const std::vector<std::uint8_t> p = picture();
  std::ofstream pic(folder + "/" + PICTURE + ".pcs", std::ios::binary);
  pic.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
  std::ofstream s(path, std::ios::binary);
  s << script(keys, undo);
  return pic.good() && s.good();
}

}  // namespace bigsession
