// The host's side of the program's file names: what a name's extension makes a file, and which names
// the program opens by a typed name.
#include <gtest/gtest.h>
#include <cctype>
#include <ostream>
#include <string>
#include "host/names.h"

namespace {

struct named {
  const char* path;
  names::kind kind;
  const char* stem;
  bool typeable;
};

// ctest names each case by its path.
void PrintTo(const named& c, std::ostream* out) { *out << c.path; }

class Names : public testing::TestWithParam<named> {};

TEST_P(Names, KindStemAndTypedName) {
  const named& c = GetParam();
  EXPECT_EQ(names::kindof(c.path), c.kind) << c.path;
  EXPECT_EQ(names::stem(c.path), c.stem) << c.path;
  EXPECT_EQ(names::typeable(c.path), c.typeable) << c.path;
}

INSTANTIATE_TEST_SUITE_P(Table, Names,
                         testing::Values(named{"castle.pcs", names::picture, "castle", true},
                                         named{"CASTLE.PCS", names::picture, "CASTLE", true},
                                         named{"sub/dir.cat/Blk9.Cat", names::block, "Blk9", true},
                                         named{"/abs/12345678.pcs", names::picture, "12345678", true},
                                         named{"123456789.pcs", names::picture, "123456789", false},
                                         named{"my-pic.pcs", names::picture, "my-pic", false},
                                         named{"a.b.cat", names::block, "a.b", false},
                                         named{"dir/.pcs", names::picture, "", false},
                                         named{"castle.png", names::other, "castle.png", false},
                                         named{"pcs", names::other, "pcs", false},
                                         named{"dir.pcs/castle", names::other, "castle", false}),
                         [](const testing::TestParamInfo<named>& info) {
                           std::string n = info.param.path;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
