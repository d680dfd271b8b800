// Sessions shared by a link and timelapses of a session, through tintora-replay: a link replays the
// session pixel for pixel, with the files it read; a damaged or hostile link says so in one line; a
// timelapse's frames are the runner's pictures of the monitor after each step.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <webp/demux.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "host/png.h"
#include "host/share.h"
#include "tests/harness.h"

using namespace harness;

namespace {

// A status of -1 means the command did not exit by itself; err is all that the last run wrote to
// stderr.
struct result {
  int status = -1;
  std::string err;
};

// tintora-replay with these arguments in dir, ended when it takes longer than a minute (status 124).
result replay(const std::string& dir, const std::string& args) {
  // Only dir is quoted here: args reach the shell as written, so callers quote any path or address
  // in them that needs it. Each run in a folder overwrites its .err.
  const std::string cmd = "cd '" + dir + "' && timeout -k 5 60 " + std::string(REPLAY) + " " + args + " 2>.err";
  const int rc = std::system(cmd.c_str());
  // std::system returns a wait status, not an exit code, so the code has to be taken out of it. A
  // shell ended by a signal, or one that could not be started, gives -1.
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readfile(dir + "/.err")};
}

const std::string drawing = SOURCE_DIR "/docs/drawing.script";

// The lines of the README's drawing (from 1, after its comment) that end at a step's rest, the title
// page's end first: two circles and their fills, two lines, a text.
const std::vector<int> steplines = {2, 4, 5, 6, 7, 9, 10, 11};

// The first n lines with their newlines, so the result is itself a script that ends at a line's
// end.
std::string firstlines(int n) {
  const std::string all = readfile(drawing);
  std::size_t at = 0;
  // n must not be more than the newlines in the file: npos + 1 wraps to 0, and the search would
  // begin again at the top.
  for (int i = 0; i < n; i++) at = all.find('\n', at) + 1;
  return all.substr(0, at);
}

// Drops the alpha byte of each pixel, so that a PNG compares directly with the r, g, b frames of
// gifframes and webpframes.
std::vector<std::uint8_t> rgbof(const std::string& path) {
  std::vector<std::uint8_t> rgba, rgb;
  int w = 0, h = 0;
  std::string error;
  // ADD_FAILURE, because gtest's ASSERT macros need a function that returns void. The test goes
  // on, and the comparison with the frame then shows a second failure.
  if (!png::readrgba(path, rgba, w, h, error)) ADD_FAILURE() << path << ": " << error;
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return rgb;
}

// The runner's picture of the monitor after the first n lines of the drawing.
std::vector<std::uint8_t> monitorafter(int n) {
  const std::string dir = freshdir();
  writefile(dir + "/part.script", firstlines(n));
  EXPECT_EQ(replay(dir, "--png-display shown.png part.script").status, 0);
  return rgbof(dir + "/shown.png");
}

// The frames of a GIF as shown, r, g, b, each drawn over the one before, its clear pixels left.
std::vector<std::vector<std::uint8_t>> gifframes(const std::string& path, int& w, int& h) {
  int e = 0;
  GifFileType* g = DGifOpenFileName(path.c_str(), &e);
  std::vector<std::vector<std::uint8_t>> out;
  if (!g || DGifSlurp(g) != GIF_OK) {
    // The error code is in e while there is no file object, and in g->Error once there is one.
    ADD_FAILURE() << path << ": " << GifErrorString(g ? g->Error : e);
    if (g) DGifCloseFile(g, &e);
    return out;
  }
  w = g->SWidth;
  h = g->SHeight;
  // Lives outside the loop over the images: a frame may cover only part of the screen, and what it
  // leaves out must keep the colour from the frames before it.
  std::vector<std::uint8_t> canvas(static_cast<std::size_t>(w) * h * 3);
  for (int i = 0; i < g->ImageCount; i++) {
    const SavedImage& im = g->SavedImages[i];
    const GifImageDesc& d = im.ImageDesc;
    // A frame's own colour table takes the place of the file's shared one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
    GraphicsControlBlock control{};
    // Colour indexes start at 0, so the zero from the initialiser would make index 0 clear. This
    // constant matches no index and stands when a frame has no control block.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(g, i, &control);
    for (int y = 0; y < d.Height; y++)
      for (int x = 0; x < d.Width; x++) {
        const int k = im.RasterBits[y * d.Width + x];
        if (k == control.TransparentColor) continue;
        const GifColorType c = map->Colors[k];
        // The raster is indexed within the frame's rectangle, the canvas by the whole screen. On a
        // screen 1280 wide, pixel x 5, y 2 of a frame at Left 100, Top 10 starts at byte (12 *
        // 1280 + 105) * 3 = 46395.
        std::uint8_t* p = &canvas[(static_cast<std::size_t>(d.Top + y) * w + d.Left + x) * 3];
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
      }
    out.push_back(canvas);
  }
  DGifCloseFile(g, &e);
  return out;
}

// Needs no canvas of its own, unlike gifframes: the animation decoder hands out each frame already
// composed at full size.
std::vector<std::vector<std::uint8_t>> webpframes(const std::string& path, int& w, int& h) {
  const std::string bytes = readfile(path);
  // Only points into bytes, which therefore has to outlive the decoder.
  WebPData data = {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  WebPAnimDecoderOptionsInit(&options);
  options.color_mode = MODE_RGBA;
  WebPAnimDecoder* d = WebPAnimDecoderNew(&data, &options);
  std::vector<std::vector<std::uint8_t>> out;
  WebPAnimInfo info;
  if (!d || !WebPAnimDecoderGetInfo(d, &info)) {
    ADD_FAILURE() << path << " does not decode";
    return out;
  }
  w = static_cast<int>(info.canvas_width);
  h = static_cast<int>(info.canvas_height);
  while (WebPAnimDecoderHasMoreFrames(d)) {
    std::uint8_t* rgba = nullptr;
    int ms = 0;
    // The decoder owns the buffer and reuses it for the next frame, hence the copy below. A frame
    // that fails to decode ends the loop, and the caller notices by the number of frames.
    if (!WebPAnimDecoderGetNext(d, &rgba, &ms)) break;
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h * 4; i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    out.push_back(rgb);
  }
  WebPAnimDecoderDelete(d);
  return out;
}

// Empty when the two are the same, so a test can expect "" and print the place otherwise. Three
// bytes make a pixel: with w 1280, byte 3850 is pixel 1283, reported as x 3, y 1.
std::string firstdiff(const std::vector<std::uint8_t>& want, const std::vector<std::uint8_t>& got, int w) {
  // Must come first: the loop below indexes got by the size of want.
  if (want.size() != got.size()) return "sizes " + std::to_string(want.size()) + " and " + std::to_string(got.size());
  for (std::size_t i = 0; i < want.size(); i++)
    if (want[i] != got[i])
      return "at x " + std::to_string(i / 3 % w) + ", y " + std::to_string(i / 3 / w) + ": " + std::to_string(want[i]) +
             " for " + std::to_string(got[i]);
  return "";
}

}  // namespace

TEST(Share, TheDrawingsLinkReplaysItPixelForPixel) {
  const std::string dir = freshdir();
  ASSERT_EQ(replay(dir, "--share link.txt --raw script.raw --png-display script.png '" + drawing + "'").status, 0);
  // The file's last character is not part of the link, so the lengths below take one off and the
  // command line leaves it out.
  const std::string link = readfile(dir + "/link.txt");
  ASSERT_EQ(link.rfind("#s=", 0), 0u) << link;
  // The README's drawing, 93 keys: its texts and colours weigh more than a thousand keys' moves.
  EXPECT_LE(link.size() - 1, 240u) << "the README drawing's link is " << link.size() - 1 << " characters";
  std::cout << "the README drawing's link: " << link.size() - 1 << " characters\n";
  // Given whole on the command line as a page's address, and in a file.
  const result whole = replay(dir, "--link 'http://localhost:8080/" + link.substr(0, link.size() - 1) + "' --raw link.raw");
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.err, "");
  EXPECT_EQ(readfile(dir + "/link.raw"), readfile(dir + "/script.raw"));
  ASSERT_EQ(replay(dir, "--link link.txt --png-display link.png").status, 0);
  // Compares the files, not the pixels: a change in how the PNG is written means docs/drawing.png
  // has to be made anew, even if the picture is the same.
  EXPECT_EQ(readfile(dir + "/link.png"), readfile(SOURCE_DIR "/docs/drawing.png"));
}

// A drawing of a thousand keys as a person makes it: moves of a few keys between points, a colour
// for each line or circle, now and then a fill, a change of mode, a text.
TEST(Share, AThousandKeyDrawingFitsInFifteenHundredCharacters) {
  std::string script = "Space\n";
  std::size_t keys = 1;
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same script on every
  // run, so the limit on the link's length is held against one known drawing.
  unsigned seed = 7;
  auto next = [&](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper bits, since the low bits of such a generator repeat after short periods.
    return (seed >> 16) % n;
  };
  const char* moves[] = {"Left", "Right", "Up", "Down", "Home", "End", "PgUp", "PgDn"};
  while (keys < 1000) {
    for (int p = 0; p < 2; p++) {
      // The order of the draws is part of the drawing: a is drawn before n, and swapping or adding
      // calls to next changes the whole script after them.
      const unsigned a = next(8), n = 1 + next(12);
      script += std::string(moves[a]) + "*" + std::to_string(n) + " Enter ";
      // The moves and the Enter after them: "Right*7 Enter" counts 8.
      keys += n + 1;
    }
    const std::string colour = std::to_string(1 + next(15));
    script += "\"" + colour + "\" Enter\n";
    // A quoted text is typed one key per character, so "12" and its Enter count 3.
    keys += colour.size() + 1;
    if (next(5) == 0) {
      script += "F3 \"" + std::to_string(1 + next(15)) + "\" Enter\n";
      keys += 4;
    }
    if (next(9) == 0) {
      script += next(2) ? "F2\n" : "Esc\n";
      keys += 1;
    }
  }
  const std::string dir = freshdir();
  writefile(dir + "/typical.script", script);
  ASSERT_EQ(replay(dir, "--share link.txt --raw script.raw typical.script").status, 0);
  const std::string link = readfile(dir + "/link.txt");
  std::cout << "a drawing of " << keys << " keys: a link of " << link.size() - 1 << " characters\n";
  EXPECT_LE(link.size() - 1, 1500u);
  const result r = replay(dir, "--link link.txt --raw link.raw");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readfile(dir + "/link.raw"), readfile(dir + "/script.raw"));
}

// What the session read comes with it: the picture loaded replays in a folder without it.
TEST(Share, ALinkCarriesTheFilesItRead) {
  const std::string dir = freshdir(), other = freshdir();
  writefile(dir + "/save.script", firstlines(11) + "F5 \"castle\" Enter\n");
  ASSERT_EQ(replay(dir, "save.script").status, 0);
  // A second session, which reads back the picture saved by the first and then draws a line on it.
  writefile(dir + "/load.script", "Space F6 \"castle\" Enter Right*5 Enter Down*7 Enter \"4\" Enter\n");
  ASSERT_EQ(replay(dir, "--share link.txt --raw script.raw load.script").status, 0);
  // Only the link goes to the other folder, so the picture can come from nowhere but the link.
  writefile(other + "/link.txt", readfile(dir + "/link.txt"));
  const result r = replay(other, "--link link.txt --raw link.raw");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readfile(other + "/link.raw"), readfile(dir + "/script.raw"));
  EXPECT_FALSE(exists(other + "/castle.pcs")) << "a replayed link writes nothing to the folder";
}

// Each says what is wrong in one line and exits 2 at once, having written nothing.
struct damaged {
  const char* name;
  std::string link;
  // The message without the program's name before it and the newline after it, which the test
  // adds.
  const char* says;
};

TEST(Share, DamagedLinks) {
  const std::string dir = freshdir();
  ASSERT_EQ(replay(dir, "--share good.txt '" + drawing + "'").status, 0);
  std::string good = readfile(dir + "/good.txt");
  // Without the line end, the cuts and additions below fall on the link's own characters.
  good.pop_back();
  std::string manykeys;
  // The loop includes its bound, so it adds 25000001 lines of 4 keys, 100000004 in all, just past
  // the limit. At 8 bytes a line the text is 200000008 bytes, below the limit on the inflated
  // size, so it is the keys that are refused.
  for (std::size_t i = 0; i <= 100000000 / 4; i++) manykeys += "a a a a\n";
  // Three characters, "#s=", come before the data, so index 20 is character 18 after the mark.
  // Forty characters of base64url make 30 whole bytes, so Truncated is found only when the deflate
  // data ends early; a forty-first holds 6 bits, less than a byte, so CutMidCharacter fails in the
  // decoding itself.
  const std::vector<damaged> cases = {
      {"NoSession", "http://localhost:8080/", "the link holds no session (nothing after #s=)"},
      {"NothingAfterMark", "http://localhost:8080/#s=", "the link holds no session (nothing after #s=)"},
      {"BadBase64", good.substr(0, 20) + "*" + good.substr(21), "the link is damaged: character 18 after #s= is not base64url"},
      {"CutMidCharacter", good.substr(0, 3 + 4 * 10 + 1), "the link is cut short"},
      {"Truncated", good.substr(0, 3 + 4 * 10), "the link is cut short"},
      {"NotDeflate", "#s=____________", "the link is damaged: its deflate data is not valid"},
      {"BytesAfter", good + "AAAA", "the link is damaged: bytes follow its deflate data"},
      {"Bomb", share::make(std::string(share::TEXTLIMIT + 1, '\n')), "the link inflates to more than 268435456 bytes"},
      {"TooManyKeys", share::make(manykeys), "the link holds more than 100000000 keys"},
      {"NoKeys", share::make("# nothing\n"), "the link holds no keys"},
      {"NotAJournal", share::make("Space\n#= open nonsense\n"), "the link is damaged: line 2 is damaged"},
  };
  for (const damaged& c : cases) {
    SCOPED_TRACE(c.name);
    writefile(dir + "/link.txt", c.link);
    // Asks for a picture and a timelapse, so that the checks for missing files below mean
    // something.
    const result r = replay(dir, "--link link.txt --png out.png --timelapse out.gif");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tintora-replay: " + std::string(c.says) + "\n");
    EXPECT_FALSE(exists(dir + "/out.png"));
    EXPECT_FALSE(exists(dir + "/out.gif"));
  }
}

TEST(Timelapse, AFrameAfterEveryStepAsTheMonitorShowedIt) {
  const std::string dir = freshdir();
  ASSERT_EQ(replay(dir, "--timelapse lapse.gif --timelapse-size 1280 --share link.txt '" + drawing + "'").status, 0);
  int w = 0, h = 0;
  const auto frames = gifframes(dir + "/lapse.gif", w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  // Has to stop the test on failure, as the loop below indexes steplines by frame.
  ASSERT_EQ(frames.size(), steplines.size()) << "seven steps and the screen before them";
  for (std::size_t i = 0; i < frames.size(); i++)
    EXPECT_EQ(firstdiff(monitorafter(steplines[i]), frames[i], w), "") << "frame " << i;
  // The same from the link, and as a WebP.
  ASSERT_EQ(replay(dir, "--link link.txt --timelapse link.gif").status, 0);
  // The second run names no size, so the bytes agree only while 1280 is the default.
  EXPECT_EQ(readfile(dir + "/link.gif"), readfile(dir + "/lapse.gif"));
  ASSERT_EQ(replay(dir, "--timelapse lapse.webp '" + drawing + "'").status, 0);
  const auto webp = webpframes(dir + "/lapse.webp", w, h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  ASSERT_EQ(webp.size(), frames.size());
  // The GIF's frames were held against the monitor above, so they serve as the reference here. The
  // match is exact, which a lossy WebP would not pass.
  for (std::size_t i = 0; i < webp.size(); i++) EXPECT_EQ(firstdiff(frames[i], webp[i], w), "") << "WebP frame " << i;
}

TEST(Timelapse, EveryNKeysAtAnySize) {
  const std::string dir = freshdir();
  // 1 + 20 + 1 + 20 + 1 + 2 + 1 = 46 keys.
  writefile(dir + "/lines.script", "Space Right*20 Enter Right*20 Enter \"12\" Enter\n");
  ASSERT_EQ(replay(dir, "--timelapse lapse.gif --timelapse-every 10 --timelapse-size 640 lines.script").status, 0);
  int w = 0, h = 0;
  const auto frames = gifframes(dir + "/lapse.gif", w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  // 46 keys: after 0, 10, 20, 30 and 40 of them, and the end.
  ASSERT_EQ(frames.size(), 6u);
  // Frame 1 comes after 10 keys, Space and nine moves; frame 5 is the end of the whole script.
  for (const auto& [frame, keys] : std::vector<std::pair<int, std::string>>{{1, "Space Right*9"}, {5, "Space Right*20 Enter Right*20 Enter \"12\" Enter"}}) {
    writefile(dir + "/part.script", keys + "\n");
    // An interval longer than the script leaves its end as the last frame. The reference is a
    // timelapse too, because monitorafter's pictures have the size of the 1280 frames, not 640.
    ASSERT_EQ(replay(dir, "--timelapse part.gif --timelapse-size 640 --timelapse-every 1000 part.script").status, 0);
    const auto last = gifframes(dir + "/part.gif", w, h);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(firstdiff(last.back(), frames[static_cast<std::size_t>(frame)], w), "") << "frame " << frame;
  }
}

TEST(Timelapse, BadOptions) {
  const std::string dir = freshdir();
  // The whole of stderr is compared, so each message must be the only one. 1281 is refused because
  // three quarters of it is no whole height, while 1280 gives 960.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--timelapse out.png", "tintora-replay: " + dir + "/out.png is neither a .gif nor a .webp\n"},
      {"--timelapse out.gif --timelapse-size 1281", "tintora-replay: --timelapse-size takes a multiple of 4, for the 4:3 shape\n"},
      {"--timelapse out.gif --timelapse-size x", "tintora-replay: --timelapse-size takes a number from 4 to 16384, not 'x'\n"},
      {"--timelapse out.gif --timelapse-every 0", "tintora-replay: --timelapse-every takes a number from 1 to 100000000, not '0'\n"},
      {"--timelapse-every 5", "tintora-replay: --timelapse-size and --timelapse-every go with --timelapse\n"},
  };
  for (const auto& [options, says] : cases) {
    const result r = replay(dir, options + " '" + drawing + "'");
    EXPECT_NE(r.status, 0) << options;
    EXPECT_EQ(r.err, says) << options;
  }
}
