// What every file the program writes or reads shares: a save makes a new file of its own and puts it
// in place only when complete, whatever lies beside the old one; a file that is there but may not be
// read says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <string>
#include "tests/expect.h"
#include "tests/harness.h"

using namespace harness;

namespace {

// The keys that draw a line and save it as picture, block or configuration, and the file they write.
struct saving {
  const char* what;
  const char* keys;
  const char* file;
  const char* line;     // the message they end with
  const char* refused;  // the message when the file cannot be replaced
};
const saving savings[] = {
    {"picture", "Enter Right Enter 4 Enter F5 \"f\" Enter", "f.pcs", "File saved", "Can't open f.pcs"},
    {"block", "Enter Right Enter 4 Enter F7 Enter Enter \"f\" Enter", "f.cat", "Block saved", "Can't open f.cat"},
    {"configuration", "p 2 Enter \"lq\" Enter", "tintora.cnf", "Line mode", "Drive not ready"},
};

bool ordinary(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

TEST(Saving, NothingBesideTheFileIsWrittenThroughOrReplaced) {
  for (const saving& c : savings) {
    const std::string want = readfile(run(c.keys).dir + "/" + c.file);
    ASSERT_FALSE(want.empty()) << c.what;
    const std::string file = c.file;
    struct Leftover {
      const char* what;
      void (*prepare)(const std::string& dir, const std::string& file);
    };
    const Leftover leftovers[] = {
        // Names a save once wrote its new contents to: a link there leads to another file, or the
        // user keeps a file of that name.
        {"a link at NAME.new",
         [](const std::string& dir, const std::string& f) {
           ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/" + f + ".new").c_str()), 0);
         }},
        {"a file of the user's at NAME.new",
         [](const std::string& dir, const std::string& f) { writefile(dir + "/" + f + ".new", "mine"); }},
        // The file itself is a link: the save puts an ordinary file in its place.
        {"NAME a link to another file",
         [](const std::string& dir, const std::string& f) {
           ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/" + f).c_str()), 0);
         }},
    };
    for (const Leftover& l : leftovers) {
      const std::string dir = freshdir();
      writefile(dir + "/victim", "victim");
      l.prepare(dir, file);
      std::set<std::string> before = names(dir);
      before.insert(file);
      const session s = run(c.keys, dir);
      ASSERT_EQ(s.status, 0) << c.what << ", " << l.what << ": " << s.err;
      EXPECT_EQ(s.text[0], msgline(c.line, 'L')) << c.what << ", " << l.what;
      EXPECT_EQ(readfile(dir + "/victim"), "victim") << c.what << ", " << l.what;
      EXPECT_TRUE(ordinary(dir + "/" + file)) << c.what << ", " << l.what;
      EXPECT_EQ(bytediff(want, readfile(dir + "/" + file)), "") << c.what << ", " << l.what;
      EXPECT_EQ(names(dir), before) << c.what << ", " << l.what << ": a file was added or taken away";
      if (std::string(l.what) == "a file of the user's at NAME.new") {
        EXPECT_EQ(readfile(dir + "/" + file + ".new"), "mine") << c.what;
      }
    }
  }
}

TEST(Saving, ReplacedFileKeepsItsPermissionsAndAReadOnlyFileIsNotReplaced) {
  // A file that no one may write is read-only, as DOS knows it, and a save does not replace it.
  const struct {
    mode_t before, after;  // after 0: refused
  } modes[] = {{0604, 0604}, {0640, 0640}, {0220, 0620}, {0444, 0}, {0, 0}};
  for (const saving& c : savings)
    for (const auto& m : modes) {
      const std::string dir = freshdir();
      writefile(dir + "/" + c.file, "old");
      ASSERT_EQ(chmod((dir + "/" + c.file).c_str(), m.before), 0);
      const session s = run(c.keys, dir);
      ASSERT_EQ(s.status, 0) << c.what << ": " << s.err;
      EXPECT_EQ(s.text[0], msgline(m.after ? c.line : c.refused, 'L')) << c.what << " of mode " << m.before;
      struct stat st;
      ASSERT_EQ(stat((dir + "/" + c.file).c_str(), &st), 0) << c.what;
      EXPECT_EQ(st.st_mode & 0777, m.after ? m.after : m.before) << c.what << " of mode " << m.before;
      EXPECT_EQ(readfile(dir + "/" + c.file) == "old", !m.after) << c.what << " of mode " << m.before;
      // A replaced file is kept as NAME.bak, with its own permissions.
      std::set<std::string> want = {c.file};
      if (m.after) want.insert(std::string(c.file) + ".bak");
      EXPECT_EQ(names(dir), want) << c.what << " of mode " << m.before;
      if (m.after) {
        ASSERT_EQ(stat((dir + "/" + c.file + ".bak").c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_mode & 0777, m.before) << c.what << " backup of mode " << m.before;
      }
    }
}

TEST(Reading, FileThatCannotBeReadSaysSoAndChangesNothing) {
  // A line is drawn first; a load that cannot read its file leaves it on the screen.
  screen pic(640 * 350, 0);
  for (int x = 1; x <= 10; x++) pic[sy(1) * 640 + sx(x)] = 4;
  struct Case {
    const char* keys;
    const char* file;
    std::string bytes;
    const char* line;
    const char* after;  // keys that take the crosshair down at the end
  };
  const Case cases[] = {
      {"F6 \"pic\" Enter", "pic.pcs", rec(5, 20, 3) + picend, "Can't read pic.pcs", "F5"},
      {"F8 Enter \"blk\" Enter", "blk.cat", le16(5) + rec(1, 2, 12) + blockend, "Can't read blk.cat", "F5"},
      {"F9 n", "tintora.cnf", "1 epson.pdf ", "Can't read tintora.cnf", "F5"},
      {"p", "tintora.cnf", "1 epson.pdf ", "Can't read tintora.cnf", "Esc F5"},
      {"F9 y", "nosuch.pdf", "41 42 43 44", "Can't read nosuch.pdf", "F5"},
  };
  for (const Case& c : cases) {
    const std::string dir = freshdir();
    writefile(dir + "/" + c.file, c.bytes);
    if (std::string(c.file) == "nosuch.pdf") writefile(dir + "/tintora.cnf", "1 nosuch.pdf ");
    unreadable(dir + "/" + c.file);
    const session s = unprivileged(std::string("Enter Right Enter 4 Enter ") + c.keys + " snap:" + dir + "/after " + c.after, dir);
    ASSERT_EQ(s.status, 0) << c.keys << ": " << s.err;
    EXPECT_EQ(readsnap(dir + "/after").text.at(0), msgline(c.line, 'L')) << c.keys;
    EXPECT_EQ(rowsdiff(pic, s.raw, 15, 335), "") << c.keys;
    EXPECT_EQ(readfile(dir + "/lpt1.prn"), "") << c.keys;
  }
}

// A save keeps the file it replaces as NAME.bak, one generation (an old backup of the name in any
// case is the one replaced); a save that fails changes neither.
TEST(Saving, ReplacedFileIsKeptOnceAsBak) {
  for (const saving& c : savings) {
    const std::string dir = freshdir(), file = c.file;
    writefile(dir + "/" + file, "first");
    writefile(dir + "/" + file + ".BAK", "older");
    const std::string second = "second";
    const session once = run(c.keys, dir);
    ASSERT_EQ(once.status, 0) << c.what << ": " << once.err;
    EXPECT_EQ(readfile(dir + "/" + file + ".BAK"), "first") << c.what;
    const std::string saved = readfile(dir + "/" + file);
    writefile(dir + "/" + file, second);
    const session failed = filelimited(c.keys, dir, 4);
    EXPECT_EQ(readfile(dir + "/" + file), second) << c.what << ": a failed save";
    EXPECT_EQ(readfile(dir + "/" + file + ".BAK"), "first") << c.what << ": a failed save";
    run(c.keys, dir);
    EXPECT_EQ(readfile(dir + "/" + file), saved) << c.what;
    EXPECT_EQ(readfile(dir + "/" + file + ".BAK"), second) << c.what << ": one generation";
    EXPECT_EQ(names(dir), (std::set<std::string>{file, file + ".BAK"})) << c.what;
  }
}

TEST(Saving, RunnerOutputsWriteThroughNothingLeftBesideThem) {
  // The runner's outputs, like a companion's, are written to a temporary of their own first.
  for (const bool link : {true, false}) {
    const std::string dir = freshdir();
    writefile(dir + "/victim", "victim");
    if (link) {
      ASSERT_EQ(symlink((dir + "/victim").c_str(), (dir + "/out.png.part").c_str()), 0);
    } else {
      writefile(dir + "/out.png.part", "mine");
    }
    const session s = run("Right", dir, "--png " + dir + "/out.png");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(readfile(dir + "/victim"), "victim");
    if (!link) {
      EXPECT_EQ(readfile(dir + "/out.png.part"), "mine");
    }
    EXPECT_TRUE(ordinary(dir + "/out.png"));
    EXPECT_EQ(readfile(dir + "/out.png").substr(0, 4), "\x89PNG");
    EXPECT_EQ(names(dir), (std::set<std::string>{"out.png", "out.png.part", "victim"}));
  }
}
