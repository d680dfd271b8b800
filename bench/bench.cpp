// Benchmarks of the program's routines over the emulated PC, each beside a baseline that does the
// same work directly on the plane bytes or in one file call, so the cost of the registers and of the
// per-pixel, per-field design shows as a ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "files/files.h"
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
void fe_idle(int) {}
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

// The screen pixels a routine wrote, in order, taken from the display memory writes it made.
std::vector<std::pair<int, int>> written;
void watch(std::uint16_t offset, std::uint8_t value) {
  if (value != 0xFF) return;
  const std::uint8_t mask = pc::gcreg[pc::GC_BITMASK];
  for (int b = 0; b < 8; b++)
    if (mask == (0x80 >> b)) written.push_back({(offset % 80) * 8 + b, offset / 80});
}

std::vector<std::pair<int, int>> pixelsof(void (*routine)()) {
  graphics();
  written.clear();
  pc::memwrite = watch;
  routine();
  pc::memwrite = nullptr;
  return written;
}

void plotall(const std::vector<std::pair<int, int>>& points, int color) {
  for (const auto& p : points) setbit(p.first, p.second, color);
}

// --- crosshair and the pixel routines ---------------------------------------------------------

void BM_CrosshairMove(benchmark::State& state) {
  graphics();
  tintora::row = 0;
  tintora::column = 0;
  tintora::t = 1;
  tintora::crosshair();
  int k = 0;
  for (auto _ : state) tintora::move(++k & 1 ? tintora::K_RIGHT : tintora::K_LEFT);
}
BENCHMARK(BM_CrosshairMove);

void BM_CrosshairMove_Baseline(benchmark::State& state) {
  graphics();
  std::array<int, 20> saved{};
  int x = 319, k = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; i++) setbit(x - 5 + i, 175, saved[i]);
    for (int i = 0; i < 10; i++) setbit(x, 175 - 5 + i, saved[10 + i]);
    x += ++k & 1 ? 1 : -1;
    for (int i = 0; i < 10; i++) saved[i] = getbit(x - 5 + i, 175);
    for (int i = 0; i < 10; i++) saved[10 + i] = getbit(x, 175 - 5 + i);
    for (int i = 0; i < 10; i++) setbit(x - 5 + i, 175, 2);
    for (int i = 0; i < 10; i++) setbit(x, 175 - 5 + i, 2);
    benchmark::DoNotOptimize(saved);
  }
}
BENCHMARK(BM_CrosshairMove_Baseline);

void BM_QuickreadScreen(benchmark::State& state) {
  graphics();
  for (auto _ : state) {
    int sum = 0;
    for (tintora::i16 y = 0; y < 350; y++)
      for (tintora::i16 x = 0; x < 640; x++) sum += tintora::quickread(x, y);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 224000);
}
BENCHMARK(BM_QuickreadScreen)->Unit(benchmark::kMillisecond);

void BM_QuickreadScreen_Baseline(benchmark::State& state) {
  graphics();
  for (auto _ : state) {
    int sum = 0;
    for (int y = 0; y < 350; y++)
      for (int x = 0; x < 640; x++) sum += getbit(x, y);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 224000);
}
BENCHMARK(BM_QuickreadScreen_Baseline)->Unit(benchmark::kMillisecond);

void BM_QuickplotScreen(benchmark::State& state) {
  graphics();
  for (auto _ : state)
    for (tintora::i16 y = 0; y < 350; y++)
      for (tintora::i16 x = 0; x < 640; x++) tintora::quickplot(x, y, static_cast<tintora::i16>(x & 15));
  state.SetItemsProcessed(state.iterations() * 224000);
}
BENCHMARK(BM_QuickplotScreen)->Unit(benchmark::kMillisecond);

void BM_QuickplotScreen_Baseline(benchmark::State& state) {
  graphics();
  for (auto _ : state)
    for (int y = 0; y < 350; y++)
      for (int x = 0; x < 640; x++) setbit(x, y, x & 15);
  state.SetItemsProcessed(state.iterations() * 224000);
}
BENCHMARK(BM_QuickplotScreen_Baseline)->Unit(benchmark::kMillisecond);

// --- lines, circles, fill ----------------------------------------------------------------------

void longline() { tintora::drawline(-315, -215, 315, 220, 14); }
void bigcircle() { tintora::drawoval(0, 0, 204, 12); }

void BM_DrawlineAcross(benchmark::State& state) {
  graphics();
  for (auto _ : state) longline();
}
BENCHMARK(BM_DrawlineAcross)->Unit(benchmark::kMicrosecond);

void BM_DrawlineAcross_Baseline(benchmark::State& state) {
  const auto points = pixelsof(longline);
  for (auto _ : state) plotall(points, 14);
}
BENCHMARK(BM_DrawlineAcross_Baseline)->Unit(benchmark::kMicrosecond);

void BM_DrawovalRadius204(benchmark::State& state) {
  graphics();
  for (auto _ : state) bigcircle();
}
BENCHMARK(BM_DrawovalRadius204)->Unit(benchmark::kMicrosecond);

void BM_DrawovalRadius204_Baseline(benchmark::State& state) {
  const auto points = pixelsof(bigcircle);
  for (auto _ : state) plotall(points, 12);
}
BENCHMARK(BM_DrawovalRadius204_Baseline)->Unit(benchmark::kMicrosecond);

void fillempty() { tintora::fill(0, 0, 9); }
void fillcircle() {
  bigcircle();
  written.clear();
  tintora::fill(0, 0, 9);
}

void BM_FillEmptyScreen(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    graphics();
    state.ResumeTiming();
    fillempty();
  }
}
BENCHMARK(BM_FillEmptyScreen)->Unit(benchmark::kMillisecond);

void BM_FillEmptyScreen_Baseline(benchmark::State& state) {
  const auto points = pixelsof(fillempty);
  for (auto _ : state) {
    state.PauseTiming();
    graphics();
    state.ResumeTiming();
    plotall(points, 9);
  }
}
BENCHMARK(BM_FillEmptyScreen_Baseline)->Unit(benchmark::kMillisecond);

void BM_FillCircle204(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    graphics();
    bigcircle();
    state.ResumeTiming();
    fillempty();
  }
}
BENCHMARK(BM_FillCircle204)->Unit(benchmark::kMillisecond);

void BM_FillCircle204_Baseline(benchmark::State& state) {
  const auto points = pixelsof(fillcircle);
  for (auto _ : state) {
    state.PauseTiming();
    graphics();
    bigcircle();
    state.ResumeTiming();
    plotall(points, 9);
  }
}
BENCHMARK(BM_FillCircle204_Baseline)->Unit(benchmark::kMillisecond);

// --- picture and block files -------------------------------------------------------------------

std::string workdir() {
  static std::string dir;
  if (dir.empty()) {
    char name[] = "/tmp/tintora-bench-XXXXXX";
    if (!mkdtemp(name) || chdir(name) != 0) std::abort();
    dir = name;
  }
  return dir;
}

void onecall(const char* name, std::size_t bytes) {
  static std::vector<std::uint8_t> data;
  data.assign(bytes, 7);
  std::FILE* f = std::fopen(name, "wb");
  std::fwrite(data.data(), 1, bytes, f);
  std::fclose(f);
}

std::size_t readall(const char* name, std::vector<std::uint8_t>& data) {
  std::FILE* f = std::fopen(name, "rb");
  data.resize(1 << 21);
  const std::size_t n = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  return n;
}

void BM_SaveFullPicture(benchmark::State& state) {
  workdir();
  graphics();
  everypixel(5);
  for (auto _ : state) {
    typed("full\r");
    tintora::savefile();
  }
  std::vector<std::uint8_t> data;
  state.counters["bytes"] = static_cast<double>(readall("full.pcs", data));
}
BENCHMARK(BM_SaveFullPicture)->Unit(benchmark::kMillisecond);

void BM_SaveFullPicture_Baseline(benchmark::State& state) {
  workdir();
  for (auto _ : state) onecall("baseline.pcs", 1027205);
}
BENCHMARK(BM_SaveFullPicture_Baseline)->Unit(benchmark::kMillisecond);

void BM_LoadFullPicture(benchmark::State& state) {
  workdir();
  graphics();
  everypixel(5);
  typed("full\r");
  tintora::savefile();
  for (auto _ : state) {
    typed("full\r");
    tintora::frestore();
  }
}
BENCHMARK(BM_LoadFullPicture)->Unit(benchmark::kMillisecond);

void BM_LoadFullPicture_Baseline(benchmark::State& state) {
  workdir();
  onecall("baseline.pcs", 1027205);
  std::vector<std::uint8_t> data;
  for (auto _ : state) benchmark::DoNotOptimize(readall("baseline.pcs", data));
}
BENCHMARK(BM_LoadFullPicture_Baseline)->Unit(benchmark::kMillisecond);

// The largest block the cut can size, half-size 156, at the one row where it fits.
void BM_CutLargestBlock(benchmark::State& state) {
  workdir();
  graphics();
  everypixel(11);
  for (auto _ : state) {
    typed("big\r");
    tintora::bsave(320, 183, 156);
  }
  std::vector<std::uint8_t> data;
  state.counters["bytes"] = static_cast<double>(readall("big.cat", data));
}
BENCHMARK(BM_CutLargestBlock)->Unit(benchmark::kMillisecond);

void BM_CutLargestBlock_Baseline(benchmark::State& state) {
  workdir();
  for (auto _ : state) onecall("baseline.cat", 8 + 5 * 312 * 234);
}
BENCHMARK(BM_CutLargestBlock_Baseline)->Unit(benchmark::kMillisecond);

void BM_PasteLargestBlock(benchmark::State& state) {
  workdir();
  graphics();
  everypixel(11);
  typed("big\r");
  tintora::bsave(320, 183, 156);
  for (auto _ : state) {
    typed("big\r");
    tintora::brestore(320, 183);
  }
}
BENCHMARK(BM_PasteLargestBlock)->Unit(benchmark::kMillisecond);

void BM_PasteLargestBlock_Baseline(benchmark::State& state) {
  workdir();
  onecall("baseline.cat", 8 + 5 * 312 * 234);
  std::vector<std::uint8_t> data;
  for (auto _ : state) benchmark::DoNotOptimize(readall("baseline.cat", data));
}
BENCHMARK(BM_PasteLargestBlock_Baseline)->Unit(benchmark::kMillisecond);

// --- printing ----------------------------------------------------------------------------------

void printerset() {
  workdir();
  onecall("tintora.cnf", 0);
  std::FILE* f = std::fopen("tintora.cnf", "w");
  std::fputs("1 epson.pdf ", f);
  std::fclose(f);
  f = std::fopen("epson.pdf", "w");
  std::fputs("33 18 4B 5A\n", f);
  std::fclose(f);
  pc::lptpath[0] = workdir() + "/dump.prn";
}

void dumpbench(benchmark::State& state, int (*dump)()) {
  graphics();
  everypixel(0);
  tintora::drawoval(0, 0, 150, 13);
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
  std::vector<std::uint8_t> data;
  state.counters["bytes"] = static_cast<double>(readall("dump.prn", data));
}

void BM_MonochromeDump(benchmark::State& state) { dumpbench(state, tintora::printscr); }
BENCHMARK(BM_MonochromeDump)->Unit(benchmark::kMillisecond);

void BM_MonochromeDump_Baseline(benchmark::State& state) {
  workdir();
  for (auto _ : state) onecall("baseline.prn", 32576);
}
BENCHMARK(BM_MonochromeDump_Baseline)->Unit(benchmark::kMillisecond);

void BM_GreyDump(benchmark::State& state) { dumpbench(state, tintora::printclr); }
BENCHMARK(BM_GreyDump)->Unit(benchmark::kMillisecond);

void BM_GreyDump_Baseline(benchmark::State& state) {
  workdir();
  for (auto _ : state) onecall("baseline.prn", 257536);
}
BENCHMARK(BM_GreyDump_Baseline)->Unit(benchmark::kMillisecond);

// A printer on a pipe that a reader drains as fast as it can: every byte goes to the pipe on its
// own, without waiting, so that what the printer took is in the pipe whatever happens next.
struct drainedpipe {
  int fd[2] = {-1, -1};
  std::thread reader;
  std::size_t got = 0;
  drainedpipe() {
    if (pipe(fd) != 0) std::abort();
    reader = std::thread([this] {
      std::vector<char> b(65536);
      for (ssize_t n; (n = read(fd[0], b.data(), b.size())) > 0;) got += static_cast<std::size_t>(n);
    });
  }
  ~drainedpipe() {
    close(fd[1]);
    reader.join();
    close(fd[0]);
  }
};

void BM_GreyDumpToPipe(benchmark::State& state) {
  graphics();
  everypixel(0);
  tintora::drawoval(0, 0, 150, 13);
  printerset();
  drainedpipe p;
  pc::lptpath[0] = "/proc/self/fd/" + std::to_string(p.fd[1]);
  for (auto _ : state) {
    tintora::printclr();
    pc::flushprinters();
  }
  pc::closeprinters();
}
BENCHMARK(BM_GreyDumpToPipe)->Unit(benchmark::kMillisecond);

void BM_GreyDumpToPipe_Baseline(benchmark::State& state) {
  drainedpipe p;
  const std::vector<char> bytes(257536, 0x55);
  for (auto _ : state)
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = write(p.fd[1], bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
      if (n <= 0) std::abort();
      at += static_cast<std::size_t>(n);
    }
}
BENCHMARK(BM_GreyDumpToPipe_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
