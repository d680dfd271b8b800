// First sessions: start-up screen.
#include <gtest/gtest.h>
#include "tests/harness.h"

using namespace harness;

TEST(Startup, DrawingScreen) {
  const session s = run("");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.cells(0, 0, 18), "Welcome to Tintora");
  EXPECT_EQ(s.cells(0, 79, 1), "L");
  EXPECT_EQ(s.text[24], "F1-Draw F2-Crcl F3-Fill F4-Text F5-Save F6-Load F7-Cut F8-Paste F9-Prnt F10-Cls ");
  EXPECT_EQ(s.pixel(sx(1), sy(1)), 2);
  EXPECT_EQ(s.state, "row 1\ncolumn 1\nt 10\n");
}
