// The host's side of the program's file names and the user's folders: what a name's extension makes
// a file, which names the program opens by a typed name, the XDG folders and folder making.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include "host/folders.h"
#include "host/names.h"
#include "tests/harness.h"

namespace {

// One table row: a path and what the three functions of names must say of it. The strings are
// literals, so the pointers stay valid however the parameters are copied.
struct named {
  const char* path;
  names::kind kind;
  const char* stem;
  bool typeable;
};

// ctest names each case by its path.
void PrintTo(const named& c, std::ostream* out) { *out << c.path; }

// The instantiation below registers these cases as the suite Table/Names, apart from the plain
// TEST further down, whose suite is just Names.
class Names : public testing::TestWithParam<named> {};

TEST_P(Names, KindStemAndTypedName) {
  const named& c = GetParam();
  EXPECT_EQ(names::kindof(c.path), c.kind) << c.path;
  EXPECT_EQ(names::stem(c.path), c.stem) << c.path;
  EXPECT_EQ(names::typeable(c.path), c.typeable) << c.path;
}

// The rows fix these rules: the extension counts in either case, but only on the last part of the
// path; stem() drops the folders, and the extension only of a picture or block file; a typed name
// has 1 to 8 letters or digits. So 12345678.pcs passes and 123456789.pcs does not.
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
                           // A test name in googletest may hold only letters, digits and
                           // underscores, so dir/.pcs becomes dir__pcs. Two paths that differ only
                           // in such characters would collide, and googletest refuses duplicate
                           // names.
                           std::string n = info.param.path;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Files put into the program's folder from elsewhere: the names it opens, and why it never opens others.
TEST(Names, WhyANameIsNeverOpened) {
  // An empty reason means that the program can open the name. Device names are compared whole and
  // in either case: lpt1.pdf is refused, com10.cat is not. A leading dot alone gives no extension,
  // as in .hidden, but .pcs is taken as an extension without a name.
  const std::pair<const char*, const char*> cases[] = {
      {"castle.pcs", ""},
      {"CASTLE.PCS", ""},
      {"Blk9.Cat", ""},
      {"epson.pdf", ""},
      {"12345678.PDF", ""},
      {"tintora.cnf", ""},
      {"TINTORA.CNF", ""},
      {"x.exe", "Tintora opens no .exe files"},
      {"noext", "it has no extension"},
      {".hidden", "it has no extension"},
      {"tintora.cnf.txt", "Tintora opens no .txt files"},
      {"a b.pcs", "its name has a space, and only letters and digits can be typed"},
      {"my-pic.cat", "its name has the character -, and only letters and digits can be typed"},
      {"a.b.pdf", "its name has the character ., and only letters and digits can be typed"},
      {"abcdefghi.pcs", "its name has 9 characters, and at most 8 can be typed"},
      {".pcs", "it has no name before .pcs"},
      {".PDF", "it has no name before .pdf"},
      {"CON.pcs", "CON is the name of a DOS device, never of a file"},
      {"lpt1.pdf", "lpt1 is the name of a DOS device, never of a file"},
      {"com10.cat", ""},
      {"sub/castle.pcs", "it is not the name of a file in a folder"},
      {"..", "it is not the name of a file in a folder"},
      {"", "it is not the name of a file in a folder"},
  };
  for (const auto& [name, why] : cases) EXPECT_EQ(names::unopenable(name), why) << name;
}

// Sets an environment variable for one test, or unsets it with null, and puts it back after.
class Env {
 public:
  // The old value is copied into a string, because the pointer from getenv() may no longer be good
  // after setenv(). had_ keeps a variable that was empty apart from one that was unset.
  Env(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Guards on the same variable can be nested: they are destroyed in reverse order, so the oldest
  // value is put back last. A failed ASSERT leaves the test by returning, and this still runs.
  ~Env() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

TEST(Folders, StateHomeIsAnAbsoluteXdgStateHomeElseUnderHome) {
  const Env home("HOME", "/home/u");
  {
    const Env state("XDG_STATE_HOME", "/var/state");
    EXPECT_EQ(folders::statehome(), "/var/state");
  }
  // The cast gives the braced list one element type, const char*; a bare nullptr beside string
  // literals would not compile. Empty and relative values count as unset.
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    const Env state("XDG_STATE_HOME", ignored);
    EXPECT_EQ(folders::statehome(), "/home/u/.local/state") << (ignored ? ignored : "unset");
  }
  const Env nohome("HOME", nullptr);
  const Env state("XDG_STATE_HOME", nullptr);
  EXPECT_EQ(folders::statehome(), "./.local/state");
}

TEST(Folders, PicturesFromTheVariableThenUserDirsThenHome) {
  const std::string home = harness::freshdir();
  const Env h("HOME", home.c_str());
  const Env config("XDG_CONFIG_HOME", nullptr);
  const Env pictures("XDG_PICTURES_DIR", nullptr);
  EXPECT_EQ(folders::pictures(), home + "/Pictures");
  mkdir((home + "/.config").c_str(), 0755);
  harness::writefile(home + "/.config/user-dirs.dirs", "# made by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(folders::pictures(), home + "/Bilder");
  const std::string other = harness::freshdir();
  // The relative entry is passed over and the next line counts.
  harness::writefile(other + "/user-dirs.dirs", "XDG_PICTURES_DIR=\"relative\"\nXDG_PICTURES_DIR=\"/srv/pictures\"\n");
  {
    const Env c("XDG_CONFIG_HOME", other.c_str());
    EXPECT_EQ(folders::pictures(), "/srv/pictures");
  }
  // The user-dirs.dirs under HOME still names Bilder, so this shows the variable going first.
  const Env p("XDG_PICTURES_DIR", "/mnt/art");
  EXPECT_EQ(folders::pictures(), "/mnt/art");
}

TEST(Folders, MakesEachMissingFolderWithTheMode) {
  const std::string dir = harness::freshdir();
  std::string error;
  ASSERT_TRUE(folders::makefolders(dir + "/a/b/c", 0700, error)) << error;
  for (const char* f : {"/a", "/a/b", "/a/b/c"}) {
    struct stat st{};
    ASSERT_EQ(stat((dir + f).c_str(), &st), 0) << f;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << f;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << f;
  }
  // The mode now differs from the one asked for, so the check below would show if the second call
  // changed a folder that exists.
  chmod((dir + "/a").c_str(), 0750);
  ASSERT_TRUE(folders::makefolders(dir + "/a/b/c", 0700, error)) << error;
  struct stat st{};
  ASSERT_EQ(stat((dir + "/a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u) << "a folder already there is kept as it is";
}

TEST(Folders, RefusesAFileInThePath) {
  const std::string dir = harness::freshdir();
  harness::writefile(dir + "/file", "");
  struct Case {
    std::string path, error;
    int reason;
  };
  // The message names the first folder that could not be made, not the whole path: for
  // file/sub/deeper it stops at file/sub. A file as the last part gives EEXIST, one further up
  // ENOTDIR.
  const Case cases[] = {
      {dir + "/file", "cannot make " + dir + "/file: File exists", EEXIST},
      {dir + "/file/sub", "cannot make " + dir + "/file/sub: Not a directory", ENOTDIR},
      {dir + "/file/sub/deeper", "cannot make " + dir + "/file/sub: Not a directory", ENOTDIR},
  };
  for (const Case& c : cases) {
    std::string error;
    // Clearing errno first makes sure that the value checked below comes from this call.
    errno = 0;
    EXPECT_FALSE(folders::makefolders(c.path, 0777, error)) << c.path;
    EXPECT_EQ(errno, c.reason) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
