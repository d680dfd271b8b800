// Benchmarks of the program's routines over the emulated PC and of the sharp scaler, each beside a
// baseline that does the same work by the most direct means (the same algorithm on the plane bytes,
// one read or write, a formula a pixel), so the cost of the registers and of the per-pixel,
// per-field design shows as a ratio. A baseline whose output (planes, file, printer bytes or
// pixels) differs from the routine's reports an error.
#include "bench/main.h"
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>
#include "files/files.h"
#include "host/scale.h"
#include "loop/loop.h"
#include "pc/bios.h"
#include "pc/ega.h"
#include "pc/frontend.h"
#include "pc/machine.h"
#include "print/print.h"
#include "tools/tools.h"

namespace pc {
void fe_wait() {
  std::fprintf(stderr, "bench: the program waited for a key\n");
  std::abort();
}
void fe_poll() {}
void fe_delay(int) {}
// A dump's wait for a busy printer passes in real time, as in the window: a pipe whose reader falls
// behind is given the time to catch up, not ten seconds of the program's clock in no time at all,
// which would end the dump short.
void fe_idle(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace pc

namespace {

void typed(const char* text) {
  for (const char* c = text; *c; c++) pc::pushkey(static_cast<std::uint8_t>(*c));
}

void graphics() {
  pc::reset();
  pc::setvideomode(16);
}

// Direct plane access, as a program with the planes in its own memory would do it.
inline void setbit(int x, int y, int color) {
  const int offset = y * 80 + x / 8;
  const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
  for (int i = 0; i < 4; i++) {
    if (color & (1 << i))
      pc::vram[offset][i] |= bit;
    else
      pc::vram[offset][i] &= static_cast<std::uint8_t>(~bit);
  }
}

inline int getbit(int x, int y) {
  const int offset = y * 80 + x / 8;
  const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
  int c = 0;
  for (int i = 0; i < 4; i++)
    if (pc::vram[offset][i] & bit) c |= 1 << i;
  return c;
}

void everypixel(int color) {
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++) setbit(x, y, color);
}

// The display memory as it stands, to check that a baseline left what the routine left.
using planes = std::vector<std::array<std::uint8_t, 4>>;
planes snapshot() { return planes(pc::vram.begin(), pc::vram.end()); }

// A plane point straight into the planes: x + 319 across, and 93 screen rows to 128 plane rows
// down from row 175 (for the points drawn here the product stays inside 16 bits, as it must).
inline void planeplot(int x, int y, int color) { setbit(x + 319, 175 - (y * 93 >> 7), color); }
inline int planeread(int x, int y) { return getbit(x + 319, 175 - (y * 93 >> 7)); }

// A picture with something in every record: all 16 colours in stripes (black ones leave no record).
void stripes() {
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++) setbit(x, y, (x / 8 + y) % 15 + 1);
}

// A folder of its own for each set of file figures, holding `others` other files, as a folder that
// many sessions saved into would.
std::string workdir(int others = 0) {
  static std::map<int, std::string> dirs;
  std::string& dir = dirs[others];
  if (dir.empty()) {
    char name[] = "/tmp/tintora-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir = name;
    for (int i = 0; i < others; i++) {
      const std::string other = dir + "/other" + std::to_string(i) + ".pcs";
      const int fd = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  if (chdir(dir.c_str()) != 0) std::abort();
  return dir;
}

// --- the runner on long scripts -----------------------------------------------------------------

// Runs tintora-replay on a script and gives its peak resident memory in KB. The child starts as a
// copy of this process, whose resident size it keeps as its floor, so these run first, while the
// bench is small, and write their scripts without holding them.
long runreplay(const std::string& script, const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {REPLAY};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(script);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execv(REPLAY, argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A script file in the bench folder, written once by make.
std::string scriptfile(const char* name, void (*make)(std::FILE*)) {
  const std::string path = workdir() + "/" + name;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) std::abort();
    make(f);
    std::fclose(f);
  }
  return path;
}

void runnerbench(benchmark::State& state, const std::string& script) {
  long peak = 0;
  for (auto _ : state) peak = runreplay(script);
  if (peak < 0) state.SkipWithError("the runner failed");
  state.counters["peak_KB"] = static_cast<double>(peak);
}

// A million keys one a line, as the recorder writes them, and a 10 MB string, against a script of
// two keys.
void millionkeys(std::FILE* f) {
  std::fputs("Space\n", f);
  for (int i = 0; i < 500000; i++) std::fputs("Right\nLeft\n", f);
}
void tenmegabytes(std::FILE* f) {
  std::fputs("Space \"", f);
  for (int i = 0; i < 10000000; i++) std::fputc('a', f);
  std::fputs("\"\n", f);
}
void twokeys(std::FILE* f) { std::fputs("Space Right\n", f); }

void BM_RunnerMillionKeys(benchmark::State& state) { runnerbench(state, scriptfile("million.script", millionkeys)); }
BENCHMARK(BM_RunnerMillionKeys)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
void BM_RunnerTenMegabyteString(benchmark::State& state) {
  runnerbench(state, scriptfile("string.script", tenmegabytes));
}
BENCHMARK(BM_RunnerTenMegabyteString)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
void BM_RunnerTwoKeys_Baseline(benchmark::State& state) { runnerbench(state, scriptfile("short.script", twokeys)); }
BENCHMARK(BM_RunnerTwoKeys_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A timelapse of a million keys: 200 lines, each after 5,000 moves, a frame at the rest after each.
// The frames stream to the file, so the peak stays that of the session without one (the baseline,
// the same script with only its last picture of the monitor, which the timelapse's run writes too
// and must write the same).
void millionkeysteps(std::FILE* f) {
  std::fputs("Space\n", f);
  for (int i = 0; i < 200; i++) {
    for (int j = 0; j < 2496; j++) std::fputs("Right\nLeft\n", f);
    std::fprintf(f, "Right Enter %s*%d Enter \"%d\" Enter\n", i % 2 ? "Up" : "Down", 5 + i % 20, 1 + i % 15);
  }
}

void timelapsebench(benchmark::State& state, bool lapse) {
  const std::string script = scriptfile("steps.script", millionkeysteps), dir = workdir();
  const std::string shown = dir + (lapse ? "/lapse.png" : "/baseline.png");
  std::vector<std::string> options = {"--png-display", shown};
  if (lapse) options.insert(options.end(), {"--timelapse", dir + "/lapse.gif"});
  long peak = 0;
  for (auto _ : state) peak = runreplay(script, options);
  if (peak < 0) return state.SkipWithError("the runner failed");
  state.counters["peak_KB"] = static_cast<double>(peak);
  if (!lapse) return;
  std::ifstream a(dir + "/lapse.png", std::ios::binary), b(dir + "/baseline.png", std::ios::binary);
  const std::string x((std::istreambuf_iterator<char>(a)), {}), y((std::istreambuf_iterator<char>(b)), {});
  if (x.empty() || x != y) state.SkipWithError("the timelapse's run ended on another picture than the baseline's");
  struct stat st {};
  stat((dir + "/lapse.gif").c_str(), &st);
  state.counters["gif_KB"] = static_cast<double>(st.st_size) / 1024;
}
void BM_RunnerMillionKeySteps_Baseline(benchmark::State& state) { timelapsebench(state, false); }
BENCHMARK(BM_RunnerMillionKeySteps_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
void BM_RunnerMillionKeyTimelapse(benchmark::State& state) { timelapsebench(state, true); }
BENCHMARK(BM_RunnerMillionKeyTimelapse)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// --- crosshair and the pixel routines ---------------------------------------------------------

// The crosshair moved right and left by the program, or by its baseline; then each from the start
// for a few moves, which must leave the same planes.
void crosshairstart() {
  graphics();
  stripes();
  tintora::row = 0;
  tintora::column = 0;
  tintora::t = 1;
  tintora::crosshair();
}

// The crosshair's 20 points on the plane, arms of five points left and below and four right and
// above, straight into the planes: the colours under them kept, put back, and the arms drawn in
// red over green, light green or cyan, else in green.
struct directcross {
  std::array<int, 20> saved{};
  int x = 0;
  static int px(int k, int x) { return k < 10 ? x - 5 + k : x; }
  static int py(int k) { return k < 10 ? 0 : k - 15; }
  void put() {
    for (int k = 0; k < 20; k++) saved[static_cast<std::size_t>(k)] = planeread(px(k, x), py(k));
    const int under = planeread(x, 0);
    const int colour = under == 2 || under == 3 || under == 10 || under == 11 ? 4 : 2;
    for (int k = 0; k < 20; k++) planeplot(px(k, x), py(k), colour);
  }
  void move(int by) {
    for (int k = 0; k < 20; k++) planeplot(px(k, x), py(k), saved[static_cast<std::size_t>(k)]);
    x += by;
    put();
  }
};

void crosshairbench(benchmark::State& state, bool direct) {
  crosshairstart();
  directcross d;
  if (direct) {
    tintora::restorex(tintora::row, tintora::column);
    d.put();
  }
  int k = 0;
  for (auto _ : state) {
    if (direct)
      d.move(++k & 1 ? 1 : -1);
    else
      tintora::move(++k & 1 ? tintora::K_RIGHT : tintora::K_LEFT);
  }
  crosshairstart();
  for (int i = 0; i < 7; i++) tintora::move(i & 1 ? tintora::K_LEFT : tintora::K_RIGHT);
  const planes want = snapshot();
  crosshairstart();
  tintora::restorex(tintora::row, tintora::column);
  directcross e;
  e.put();
  for (int i = 0; i < 7; i++) e.move(i & 1 ? -1 : 1);
  if (snapshot() != want) state.SkipWithError("the baseline's crosshair differs from the program's");
}

void BM_CrosshairMove(benchmark::State& state) { crosshairbench(state, false); }
BENCHMARK(BM_CrosshairMove);
void BM_CrosshairMove_Baseline(benchmark::State& state) { crosshairbench(state, true); }
BENCHMARK(BM_CrosshairMove_Baseline);

// The instruction counts of make bench (bench/instructions.sh) run the passes below once each
// under callgrind with this set: the check after the timing, a pass of both ways, is left out there.
bool counting() { return std::getenv("TINTORA_BENCH_COUNTING") != nullptr; }

// Every pixel of the screen read by the program's routine, or straight from the planes.
[[gnu::noinline]] int readpass(bool plain) {
  int sum = 0;
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++)
      sum += plain ? getbit(x, y) : tintora::quickread(static_cast<tintora::i16>(x), static_cast<tintora::i16>(y));
  return sum;
}

// Every pixel of the screen written by the program's routine, or straight into the planes.
[[gnu::noinline]] void plotpass(bool plain) {
  for (int y = 0; y < 350; y++)
    for (int x = 0; x < 640; x++)
      if (plain)
        setbit(x, y, x & 15);
      else
        tintora::quickplot(static_cast<tintora::i16>(x), static_cast<tintora::i16>(y), static_cast<tintora::i16>(x & 15));
}

// Reads of a striped screen: the sums of both ways must agree.
void readbench(benchmark::State& state, bool direct) {
  graphics();
  stripes();
  for (auto _ : state) benchmark::DoNotOptimize(readpass(direct));
  state.SetItemsProcessed(state.iterations() * 224000);
  if (!counting() && readpass(true) != readpass(false)) state.SkipWithError("the baseline's sum differs from the routine's");
}

void BM_QuickreadScreen(benchmark::State& state) { readbench(state, false); }
BENCHMARK(BM_QuickreadScreen)->Unit(benchmark::kMillisecond);
void BM_QuickreadScreen_Baseline(benchmark::State& state) { readbench(state, true); }
BENCHMARK(BM_QuickreadScreen_Baseline)->Unit(benchmark::kMillisecond);

// Writes: a pass of each way on a cleared screen must leave the same planes.
void plotbench(benchmark::State& state, bool direct) {
  graphics();
  for (auto _ : state) plotpass(direct);
  state.SetItemsProcessed(state.iterations() * 224000);
  if (counting()) return;
  graphics();
  plotpass(false);
  const planes want = snapshot();
  graphics();
  plotpass(true);
  if (snapshot() != want) state.SkipWithError("the baseline's planes differ from the routine's");
}

void BM_QuickplotScreen(benchmark::State& state) { plotbench(state, false); }
BENCHMARK(BM_QuickplotScreen)->Unit(benchmark::kMillisecond);
void BM_QuickplotScreen_Baseline(benchmark::State& state) { plotbench(state, true); }
BENCHMARK(BM_QuickplotScreen_Baseline)->Unit(benchmark::kMillisecond);

// --- lines, circles, fill ----------------------------------------------------------------------

void longline() { tintora::drawline(-315, -215, 315, 220, 14); }
void bigcircle() { tintora::drawoval(0, 0, 204, 12); }



// The line routine's own walk, in plain ints, each point plotted into the planes.
void directline(int x1, int y1, int x2, int y2, int color) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int sdx = (dx > 0) - (dx < 0), sdy = (dy > 0) - (dy < 0);
  const int dxabs = std::abs(dx), dyabs = std::abs(dy);
  int px = x1, py = y1, acc = 0;
  if (dxabs >= dyabs) {
    for (int i = 0; i < dxabs; i++, px += sdx) {
      acc += dyabs;
      if (acc >= dxabs) {
        acc -= dxabs;
        py += sdy;
      }
      planeplot(px, py, color);
    }
  } else {
    for (int i = 0; i <= dyabs; i++, py += sdy) {
      acc += dxabs;
      if (acc >= dyabs) {
        acc -= dyabs;
        px += sdx;
      }
      planeplot(px, py, color);
    }
  }
}

// The circle routine's midpoint walk over both halves of each quadrant, in 64-bit sums, each
// point plotted into the planes four times over.
void directcircle(int cx, int cy, int b, int color) {
  const std::int64_t s = static_cast<std::int64_t>(b) * b;
  std::int64_t row = b, col = 0;
  auto four = [&] {
    planeplot(static_cast<int>(cx + col), static_cast<int>(cy + row), color);
    planeplot(static_cast<int>(cx + col), static_cast<int>(cy - row), color);
    planeplot(static_cast<int>(cx - col), static_cast<int>(cy + row), color);
    planeplot(static_cast<int>(cx - col), static_cast<int>(cy - row), color);
  };
  std::int64_t d = 2 * s * (row - 1) * row + s + (1 - s) * 2 * s;
  while (row * s > col * s) {
    four();
    if (d >= 0) d -= 4 * s * --row;
    d += 2 * s * (2 * col + 3);
    col++;
  }
  d = 2 * s * (col + 1) * col + 2 * s * (row * (row - 2) + 1) + (1 - 2 * s) * s;
  while (row != -1) {
    four();
    if (d <= 0) d += 4 * s * ++col;
    row--;
    d += 2 * s * (3 - 2 * row);
  }
}

void directlongline() { directline(-315, -215, 315, 220, 14); }
void directbigcircle() { directcircle(0, 0, 204, 12); }

// A routine, or its baseline, drawn over and over on one screen; then both once on an empty screen,
// where they must leave the same planes.
void drawbench(benchmark::State& state, void (*routine)(), void (*baseline)(), bool direct) {
  graphics();
  for (auto _ : state) (direct ? baseline : routine)();
  graphics();
  routine();
  const planes want = snapshot();
  graphics();
  baseline();
  if (snapshot() != want) state.SkipWithError("the baseline's pixels differ from the routine's");
}

void BM_DrawlineAcross(benchmark::State& state) { drawbench(state, longline, directlongline, false); }
BENCHMARK(BM_DrawlineAcross)->Unit(benchmark::kMicrosecond);
void BM_DrawlineAcross_Baseline(benchmark::State& state) { drawbench(state, longline, directlongline, true); }
BENCHMARK(BM_DrawlineAcross_Baseline)->Unit(benchmark::kMicrosecond);
void BM_DrawovalRadius204(benchmark::State& state) { drawbench(state, bigcircle, directbigcircle, false); }
BENCHMARK(BM_DrawovalRadius204)->Unit(benchmark::kMicrosecond);
void BM_DrawovalRadius204_Baseline(benchmark::State& state) { drawbench(state, bigcircle, directbigcircle, true); }
BENCHMARK(BM_DrawovalRadius204_Baseline)->Unit(benchmark::kMicrosecond);

// The fill's own algorithm on the plane bytes: the same boundary scans through the same pixel reads,
// each row painted straight into the planes.

void directfill(int x, int y, int color) {
  const int back = planeread(x, y);
  int fore = back, y1 = y;
  while (fore == back && y1 > tintora::YMIN) fore = planeread(x, y1--);
  const int bottom = y1 + 2;
  fore = back;
  y1 = bottom;
  while (fore == back && y1 < tintora::YMAX) fore = planeread(x, y1++);
  const int max = y1 - 2;
  int painted = -1;
  for (y1 = bottom; y1 <= max; y1++) {
    const int sy = tintora::screeny(static_cast<tintora::i16>(y1));
    if (sy == painted) continue;
    int x1 = x, point = planeread(x1, y1);
    while (point == back && x1 < tintora::XMAX) point = planeread(x1++, y1);
    int x2 = x;
    point = planeread(x2, y1);
    while (point == back && x2 > tintora::XMIN) point = planeread(x2--, y1);
    for (int px = x2 + 2; px <= x1 - 2; px++) setbit(tintora::screenx(static_cast<tintora::i16>(px)), sy, color);
    painted = sy;
  }
}

void fillbench(benchmark::State& state, bool circle, bool direct) {
  auto setup = [&] {
    graphics();
    if (circle) bigcircle();
  };
  setup();
  tintora::fill(0, 0, 9);
  const planes want = snapshot();
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    state.ResumeTiming();
    if (direct)
      directfill(0, 0, 9);
    else
      tintora::fill(0, 0, 9);
  }
  if (snapshot() != want) state.SkipWithError("the baseline's planes differ from the fill's");
}

void BM_FillEmptyScreen(benchmark::State& state) { fillbench(state, false, false); }
BENCHMARK(BM_FillEmptyScreen)->Unit(benchmark::kMillisecond);
void BM_FillEmptyScreen_Baseline(benchmark::State& state) { fillbench(state, false, true); }
BENCHMARK(BM_FillEmptyScreen_Baseline)->Unit(benchmark::kMillisecond);
void BM_FillCircle204(benchmark::State& state) { fillbench(state, true, false); }
BENCHMARK(BM_FillCircle204)->Unit(benchmark::kMillisecond);
void BM_FillCircle204_Baseline(benchmark::State& state) { fillbench(state, true, true); }
BENCHMARK(BM_FillCircle204_Baseline)->Unit(benchmark::kMillisecond);

// --- picture and block files -------------------------------------------------------------------

std::vector<std::uint8_t> readall(const char* name) {
  std::vector<std::uint8_t> data;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return data;
  struct stat st;
  if (fstat(fd, &st) == 0) {
    data.resize(static_cast<std::size_t>(st.st_size));
    if (::read(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) data.clear();
  }
  ::close(fd);
  return data;
}

// One write into a new file beside the old, renamed over it when complete: the same landing a save
// makes, by the most direct means.
void writeover(const char* name, const std::vector<std::uint8_t>& data) {
  const std::string temporary = std::string(name) + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()) || ::close(fd) != 0 ||
      std::rename(temporary.c_str(), name) != 0)
    std::abort();
}

void put(std::vector<std::uint8_t>& out, int x, int y, int z) {
  const tintora::record r = tintora::encode(x, y, z);
  out.insert(out.end(), r.begin(), r.end());
}

void putword(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

// Draws the records of data from offset at, relative to (left, bottom), until the end mark.
void drawall(const std::vector<std::uint8_t>& data, std::size_t at, int left, int bottom, int ydir) {
  for (; at + tintora::RECORDSIZE <= data.size(); at += tintora::RECORDSIZE) {
    tintora::record r;
    std::memcpy(r.data(), data.data() + at, r.size());
    const tintora::pixels p = tintora::decode(r);
    if (p.x == tintora::ENDMARK) return;
    const int x = left + p.x, y = bottom + ydir * p.y;
    if (x >= 0 && x < 640 && y >= 0 && y < 350) setbit(x, y, p.z);
  }
}

// The picture area of the display memory, rows TOPROW-BOTTOMROW.
planes picturearea() {
  return planes(pc::vram.begin() + tintora::TOPROW * 80, pc::vram.begin() + (tintora::BOTTOMROW + 1) * 80);
}

std::vector<std::uint8_t> directpicture() {
  std::vector<std::uint8_t> out;
  for (int y = tintora::TOPROW; y <= tintora::BOTTOMROW; y++)
    for (int x = 0; x < tintora::PICTUREW; x++)
      if (const int c = getbit(x, y)) put(out, x, y, c);
  put(out, tintora::ENDMARK, tintora::ENDMARK, 0);
  return out;
}


void BM_SaveFullPicture(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  for (auto _ : state) {
    typed("full\r");
    tintora::savefile();
  }
  state.counters["bytes"] = static_cast<double>(readall("full.pcs").size());
}
BENCHMARK(BM_SaveFullPicture)->Unit(benchmark::kMillisecond);

void BM_SaveFullPicture_Baseline(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  typed("full\r");
  tintora::savefile();
  for (auto _ : state) writeover("baseline.pcs", directpicture());
  if (readall("baseline.pcs") != readall("full.pcs")) state.SkipWithError("the baseline's file differs from the save's");
}
BENCHMARK(BM_SaveFullPicture_Baseline)->Unit(benchmark::kMillisecond);

// The load of a full picture, in an empty folder and in one of 100,000 other files.
void BM_LoadFullPicture(benchmark::State& state) {
  workdir(static_cast<int>(state.range(0)));
  graphics();
  stripes();
  typed("full\r");
  tintora::savefile();
  for (auto _ : state) {
    typed("full\r");
    tintora::frestore();
  }
}
BENCHMARK(BM_LoadFullPicture)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

// A save under a name the folder does not hold yet, of an empty picture, in an empty folder and in
// one of 100,000 other files: the name is looked for without regard to case first.
void BM_SaveNewName(benchmark::State& state) {
  workdir(static_cast<int>(state.range(0)));
  graphics();
  int k = 0;
  for (auto _ : state) {
    const std::string name = "n" + std::to_string(k++ % 1000) + "\r";
    typed(name.c_str());
    tintora::savefile();
  }
}
BENCHMARK(BM_SaveNewName)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoadFullPicture_Baseline(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  typed("full\r");
  tintora::savefile();
  typed("full\r");
  tintora::frestore();
  const planes want = picturearea();
  for (auto _ : state) {
    const std::vector<std::uint8_t> data = readall("full.pcs");
    pc::vram.fill({});
    drawall(data, 0, 0, 0, 1);
  }
  if (picturearea() != want) state.SkipWithError("the baseline's picture differs from the load's");
}
BENCHMARK(BM_LoadFullPicture_Baseline)->Unit(benchmark::kMillisecond);

// The largest block the cut can size, half-size 156, at the one row where it fits.
constexpr int BX = 320, BY = 183, BA = 156;

std::vector<std::uint8_t> directblock() {
  std::vector<std::uint8_t> out;
  putword(out, BA);
  const int left = BX - BA, bottom = BY + tintora::blockoffset(BA);
  for (int y = 0; y < tintora::blockheight(BA); y++)
    for (int x = 0; x < tintora::blockwidth(BA); x++)
      if (const int c = getbit(left + x, bottom - y)) put(out, x, y, c);
  for (int i = 0; i < 3; i++) putword(out, tintora::ENDMARK);
  return out;
}

void BM_CutLargestBlock(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  for (auto _ : state) {
    typed("big\r");
    tintora::bsave(BX, BY, BA);
  }
  state.counters["bytes"] = static_cast<double>(readall("big.cat").size());
}
BENCHMARK(BM_CutLargestBlock)->Unit(benchmark::kMillisecond);

void BM_CutLargestBlock_Baseline(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  typed("big\r");
  tintora::bsave(BX, BY, BA);
  for (auto _ : state) writeover("baseline.cat", directblock());
  if (readall("baseline.cat") != readall("big.cat")) state.SkipWithError("the baseline's file differs from the cut's");
}
BENCHMARK(BM_CutLargestBlock_Baseline)->Unit(benchmark::kMillisecond);

void BM_PasteLargestBlock(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  typed("big\r");
  tintora::bsave(BX, BY, BA);
  for (auto _ : state) {
    typed("big\r");
    tintora::brestore(BX, BY);
  }
}
BENCHMARK(BM_PasteLargestBlock)->Unit(benchmark::kMillisecond);

void BM_PasteLargestBlock_Baseline(benchmark::State& state) {
  workdir();
  graphics();
  stripes();
  typed("big\r");
  tintora::bsave(BX, BY, BA);
  graphics();
  typed("big\r");
  tintora::brestore(BX, BY);
  const planes want = picturearea();
  graphics();
  for (auto _ : state) {
    const std::vector<std::uint8_t> data = readall("big.cat");
    const int a = data[0] | data[1] << 8;
    drawall(data, 2, BX - a, BY + tintora::blockoffset(a), -1);
  }
  if (picturearea() != want) state.SkipWithError("the baseline's block differs from the paste's");
}
BENCHMARK(BM_PasteLargestBlock_Baseline)->Unit(benchmark::kMillisecond);

// --- the sharp scaler ----------------------------------------------------------------------------

constexpr int VIEWW = 1280, VIEWH = 960;  // the window's picture on a 1280 x 960 desktop

struct frame {
  std::array<std::uint8_t, 640 * 350> screen{};
  std::array<std::uint32_t, 16> colours{};  // as the window's texture holds them
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(static_cast<std::size_t>(VIEWW) * VIEWH);
};

frame striped() {
  graphics();
  stripes();
  frame f;
  pc::screenshot(f.screen);
  for (std::size_t i = 0; i < 16; i++) f.colours[i] = 0xFF000000u | pc::palette[i];
  return f;
}

// The window's scaling written plainly: each output pixel from the EGA pixel under its left and top
// edges and the next ones, each byte mixed by the share the first covers in 256ths (rounded down,
// never 0), across and then down. Output rows [from, to) only.
void plainscale(frame& f, int from, int to) {
  auto share = [](int i, int out, int in, int& first) {
    first = i * in / out;
    return std::clamp(((first + 1) * out - i * in) * 256 / in, 1, 256);
  };
  auto blend = [](std::uint32_t a, std::uint32_t b, int w) {
    std::uint32_t c = 0;
    for (int shift = 0; shift < 32; shift += 8)
      c |= ((a >> shift & 0xFF) * static_cast<std::uint32_t>(w) + (b >> shift & 0xFF) * static_cast<std::uint32_t>(256 - w)) >> 8 << shift;
    return c;
  };
  for (int y = from; y < to; y++) {
    int top = 0;
    const int wy = share(y, VIEWH, 350, top);
    const int below = wy < 256 && top + 1 < 350 ? top + 1 : top;
    for (int x = 0; x < VIEWW; x++) {
      int left = 0;
      const int wx = share(x, VIEWW, 640, left);
      const int right = wx < 256 && left + 1 < 640 ? left + 1 : left;
      auto at = [&](int ex, int ey) { return f.colours[f.screen[static_cast<std::size_t>(ey * 640 + ex)]]; };
      const std::uint32_t upper = blend(at(left, top), at(right, top), wx);
      const std::uint32_t lower = blend(at(left, below), at(right, below), wx);
      f.pixels[static_cast<std::size_t>(y) * VIEWW + static_cast<std::size_t>(x)] = blend(upper, lower, wy);
    }
  }
}

// The output rows that show EGA row r: those whose top edge lies in it, and the one above when
// that one reaches into it.
std::pair<int, int> showing(int r) {
  const int from = (r * VIEWH + 349) / 350, to = ((r + 1) * VIEWH + 349) / 350;
  return {r * VIEWH % 350 ? from - 1 : from, to};
}

// The whole picture, and the rows of the picture over one changed EGA row, as the window scales them
// for a full redraw and for a key that moves the crosshair along a row.
void scalebench(benchmark::State& state, bool whole, bool plain) {
  frame f = striped();
  constexpr int changedrow = 170;
  scale::view v = scale::layout(VIEWW, VIEWH);
  scale::rows changed;
  if (whole)
    changed.set();
  else
    changed.set(changedrow);
  const auto [from, to] = whole ? std::pair<int, int>{0, VIEWH} : showing(changedrow);
  std::vector<scale::span> wrote;
  auto* target = reinterpret_cast<std::uint8_t*>(f.pixels.data());
  for (auto _ : state) {
    if (plain) {
      plainscale(f, from, to);
    } else {
      wrote.clear();
      scale::sharp(v, f.screen.data(), f.colours, changed, target, VIEWW * 4, wrote);
    }
    benchmark::DoNotOptimize(f.pixels.data());
  }
  state.counters["rows"] = to - from;
  // Both ways of a frame, after the whole picture by the other way: the same pixels and rows.
  frame a = striped(), b = striped();
  scale::rows all;
  all.set();
  scale::sharp(v, a.screen.data(), a.colours, all, reinterpret_cast<std::uint8_t*>(a.pixels.data()), VIEWW * 4, wrote);
  plainscale(b, 0, VIEWH);
  for (frame* g : {&a, &b}) g->screen[changedrow * 640 + 320] ^= 5;
  wrote.clear();
  scale::sharp(v, a.screen.data(), a.colours, changed, reinterpret_cast<std::uint8_t*>(a.pixels.data()), VIEWW * 4, wrote);
  plainscale(b, from, to);
  if (a.pixels != b.pixels) state.SkipWithError("the plain scaling differs from the scaler's");
  if (wrote.size() != 1 || wrote[0].from != from || wrote[0].to != to) state.SkipWithError("the scaler wrote other rows");
}

void BM_ScaleWholePicture(benchmark::State& state) { scalebench(state, true, false); }
BENCHMARK(BM_ScaleWholePicture)->Unit(benchmark::kMicrosecond);
void BM_ScaleWholePicture_Baseline(benchmark::State& state) { scalebench(state, true, true); }
BENCHMARK(BM_ScaleWholePicture_Baseline)->Unit(benchmark::kMicrosecond);
void BM_ScaleOneChangedRow(benchmark::State& state) { scalebench(state, false, false); }
BENCHMARK(BM_ScaleOneChangedRow)->Unit(benchmark::kMicrosecond);
void BM_ScaleOneChangedRow_Baseline(benchmark::State& state) { scalebench(state, false, true); }
BENCHMARK(BM_ScaleOneChangedRow_Baseline)->Unit(benchmark::kMicrosecond);

// --- printing ----------------------------------------------------------------------------------

constexpr std::array<std::uint8_t, 4> printercodes = {0x33, 0x18, 0x4B, 0x5A};

void printerset() {
  workdir();
  std::FILE* f = std::fopen("tintora.cnf", "w");
  std::fputs("1 epson.pdf ", f);
  std::fclose(f);
  f = std::fopen("epson.pdf", "w");
  std::fputs("33 18 4B 5A\n", f);
  std::fclose(f);
  pc::lptpath[0] = workdir() + "/dump.prn";
}

void dumpscreen() {
  graphics();
  everypixel(0);
  tintora::drawoval(0, 0, 150, 13);
  tintora::drawoval(0, 0, 100, 6);
}

void dumpbench(benchmark::State& state, int (*dump)()) {
  dumpscreen();
  printerset();
  for (auto _ : state) {
    state.PauseTiming();
    pc::closeprinters();
    std::remove("dump.prn");
    state.ResumeTiming();
    dump();
    pc::flushprinters();
  }
  pc::closeprinters();
  state.counters["bytes"] = static_cast<double>(readall("dump.prn").size());
}

// The dumps' own algorithm on the plane bytes: each dot byte from eight pixel reads, bit 7 the
// rightmost pixel of the band; a pixel prints when it is not the background colour, and in grey
// byte k only where colour bit k is set as well. The bytes go out in one write.
std::uint8_t directdots(int x, int y, int k, int background) {
  std::uint8_t b = 0;
  for (int i = 0; i < 8; i++) {
    const int c = getbit(x - i, y);
    b = static_cast<std::uint8_t>(b << 1 | (c != background && (k < 0 || (c >> k & 1))));
  }
  return b;
}

std::vector<std::uint8_t> directdump(bool grey) {
  const int background = getbit(0, 0);
  std::vector<std::uint8_t> out = {0x1B, printercodes[0], printercodes[1]};
  out.insert(out.end(), 12, 0x0A);
  const int rows = tintora::BOTTOMROW - tintora::TOPROW + 1;
  const int dotsper = grey ? 4 * rows + 320 : rows + 80;
  const std::uint8_t head[4] = {0x1B, printercodes[grey ? 3 : 2], static_cast<std::uint8_t>(dotsper & 0xFF),
                                static_cast<std::uint8_t>(dotsper >> 8)};
  std::vector<std::uint8_t> band(4 * rows);
  for (int x = 639; x >= 7; x -= 8) {
    for (int r = 0; r < rows; r++)
      if (grey)
        for (int k = 0; k < 4; k++) band[4 * r + k] = directdots(x, tintora::TOPROW + r, k, background);
      else
        band[r] = directdots(x, tintora::TOPROW + r, -1, background);
    if (!grey) {
      out.insert(out.end(), head, head + 4);
      out.insert(out.end(), 80, 0);
      out.insert(out.end(), band.begin(), band.begin() + rows);
    } else {
      // Two passes, each with every other dot column.
      for (int pass = 0; pass < 2; pass++) {
        out.insert(out.end(), head, head + 4);
        out.insert(out.end(), 320, 0);
        for (int i = pass; i < 4 * rows; i += 2) {
          out.push_back(pass ? 0 : band[i]);
          out.push_back(pass ? band[i] : 0);
        }
        if (pass == 0) out.push_back(0x0D);
      }
    }
    out.push_back(0x0D);
    out.push_back(0x0A);
  }
  out.push_back(0x0C);
  return out;
}

void dumpbaseline(benchmark::State& state, int (*dump)(), bool grey) {
  dumpscreen();
  printerset();
  pc::closeprinters();
  std::remove("dump.prn");
  dump();
  pc::closeprinters();
  for (auto _ : state) {
    const std::vector<std::uint8_t> out = directdump(grey);
    const int fd = ::open("baseline.prn", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::abort();
    ::close(fd);
  }
  if (readall("baseline.prn") != readall("dump.prn")) state.SkipWithError("the baseline's bytes differ from the dump's");
}

void BM_MonochromeDump(benchmark::State& state) { dumpbench(state, tintora::printscr); }
BENCHMARK(BM_MonochromeDump)->Unit(benchmark::kMillisecond);
void BM_MonochromeDump_Baseline(benchmark::State& state) { dumpbaseline(state, tintora::printscr, false); }
BENCHMARK(BM_MonochromeDump_Baseline)->Unit(benchmark::kMillisecond);
void BM_GreyDump(benchmark::State& state) { dumpbench(state, tintora::printclr); }
BENCHMARK(BM_GreyDump)->Unit(benchmark::kMillisecond);
void BM_GreyDump_Baseline(benchmark::State& state) { dumpbaseline(state, tintora::printclr, true); }
BENCHMARK(BM_GreyDump_Baseline)->Unit(benchmark::kMillisecond);

// A printer on a pipe that a reader drains as fast as it can: the printer hands its bytes to the
// pipe in blocks, without waiting, and what it still holds at the end of a dump goes with the flush.
struct drainedpipe {
  int fd[2] = {-1, -1};
  std::thread reader;
  std::size_t got = 0;
  std::size_t keep = 0;             // of them in first
  std::vector<std::uint8_t> first;  // the first bytes read
  explicit drainedpipe(std::size_t kept = 0) : keep(kept) {
    if (pipe(fd) != 0) std::abort();
    reader = std::thread([this] {
      std::vector<char> b(65536);
      for (ssize_t n; (n = read(fd[0], b.data(), b.size())) > 0;) {
        const std::size_t more = std::min(static_cast<std::size_t>(n), keep - first.size());
        first.insert(first.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(more));
        got += static_cast<std::size_t>(n);
      }
    });
  }
  ~drainedpipe() {
    if (fd[1] >= 0) close(fd[1]);
    if (reader.joinable()) reader.join();
    close(fd[0]);
  }
};

constexpr std::size_t greydump = 257536;  // the bytes of one grey dump of dumpscreen()

void BM_GreyDumpToPipe(benchmark::State& state) {
  dumpscreen();
  printerset();
  const std::vector<std::uint8_t> want = directdump(true);
  std::size_t got = 0;
  std::vector<std::uint8_t> first;
  {
    drainedpipe p(greydump);
    pc::lptpath[0] = "/proc/self/fd/" + std::to_string(p.fd[1]);
    for (auto _ : state) {
      tintora::printclr();
      pc::flushprinters();
    }
    pc::closeprinters();
    close(p.fd[1]);
    p.fd[1] = -1;
    p.reader.join();
    got = p.got;
    first = p.first;
  }
  if (got != state.iterations() * greydump || first != want) state.SkipWithError("the pipe's bytes differ from the baseline's dump");
}
BENCHMARK(BM_GreyDumpToPipe)->Unit(benchmark::kMillisecond);

// The same bytes, made from the plane bytes, written to the pipe in blocks.
void BM_GreyDumpToPipe_Baseline(benchmark::State& state) {
  dumpscreen();
  std::size_t sent = 0, size = 0;
  {
    drainedpipe p;
    for (auto _ : state) {
      const std::vector<std::uint8_t> bytes = directdump(true);
      size = bytes.size();
      for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t n = write(p.fd[1], bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
        if (n <= 0) std::abort();
        at += static_cast<std::size_t>(n);
      }
      sent += size;
    }
    close(p.fd[1]);
    p.fd[1] = -1;
    p.reader.join();
    if (p.got != sent || size != greydump) state.SkipWithError("the pipe did not take the whole grey dump");
  }
}
BENCHMARK(BM_GreyDumpToPipe_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

TINTORA_BENCHMARK_MAIN()
