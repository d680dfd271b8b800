// First sessions: start-up screen.
#include <gtest/gtest.h>
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

// Runs an empty script and checks the drawing screen it ends on: texts, one pixel and the starting
// state.
TEST(Startup, DrawingScreen) {
  const session s = run("");
  // A failed run stops the test here, before its screen is read.
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.cells(0, 0, 18), "Welcome to Tintora");
  EXPECT_EQ(s.cells(0, 79, 1), "L");
  EXPECT_EQ(s.text[24], linelegend);
  EXPECT_EQ(s.pixel(sx(1), sy(1)), 2);
  EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n");
}
