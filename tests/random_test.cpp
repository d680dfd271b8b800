// A long session of random moves, F10 answers and unbound keys: the cursor stays within its bounds
// and the crosshair never leaves a pixel behind.
#include <gtest/gtest.h>
#include <random>
#include "loop/loop.h"
#include "pc/machine.h"
#include "tests/front.h"

namespace {

std::mt19937 rng(20261222);
long keysleft = 0;
bool inbounds = true;
std::string firstfault;

constexpr int moves[] = {72, 80, 75, 77, 71, 73, 79, 81};

bool bound(int scan) { return (scan >= 59 && scan <= 68) || (scan >= 71 && scan <= 81 && scan != 74 && scan != 76 && scan != 78); }
bool boundplain(int code) { return code == 0 || code == 13 || code == 27 || code == 's' || code == 'S' || code == 'p' || code == 'P'; }

void check() {
  if (inbounds && (tintora::row < -315 || tintora::row > 315 || tintora::column < -215 || tintora::column > 220)) {
    inbounds = false;
    firstfault = "cursor at " + std::to_string(tintora::row) + ", " + std::to_string(tintora::column);
  }
}

// Keys in the proportions of a restless user: mostly moves, some speed changes, F10 with any answer,
// and keys that do nothing.
void randomkeys() {
  check();
  if (keysleft <= 0) return;
  keysleft--;
  const int kind = static_cast<int>(rng() % 100);
  if (kind < 70) {
    harness::keys({0, moves[rng() % 8]});
  } else if (kind < 73) {
    harness::keys({'s', '0' + static_cast<int>(rng() % 10), '0' + static_cast<int>(rng() % 10), 13});
  } else if (kind < 78) {
    const int answer = static_cast<int>(rng() % 3);
    harness::keys({0, 68});
    if (answer == 0) harness::keys({'y'});
    else if (answer == 1) harness::keys({'n'});
    else harness::keys({0, 72});  // an extended key answers no, both codes consumed
  } else if (kind < 89) {
    int scan;
    do scan = static_cast<int>(rng() % 256);
    while (bound(scan));
    harness::keys({0, scan});
  } else {
    int code;
    do code = static_cast<int>(rng() % 256);
    while (boundplain(code));
    harness::keys({code});
  }
}

}  // namespace

TEST(RandomSession, MillionKeysKeepCursorInBoundsAndPictureClean) {
  pc::reset();
  harness::keys({' '});  // ends the title page
  keysleft = 1000000;
  harness::source = randomkeys;
  try {
    tintora::main();
    FAIL() << "the program ended although no exit was answered";
  } catch (const harness::nokeys&) {
  }
  harness::source = nullptr;
  EXPECT_TRUE(inbounds) << firstfault;
  tintora::restorex(tintora::row, tintora::column);
  for (int y = 14; y < 336; y++)
    for (int x = 0; x < 640; x++)
      ASSERT_EQ(pc::pixel(x, y), 0) << "pixel (" << x << ", " << y << ") left behind by the crosshair";
}
