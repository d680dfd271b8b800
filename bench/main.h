// The main of each Google Benchmark program of make bench: the figures' context names the build they
// were made with, beside the library's note on its own. Debian builds libbenchmark without NDEBUG, so
// the library reports "built as DEBUG" of itself: its reporting and timers, compiled into the
// library. The timed loops (the State iteration inlined from its header) and everything they call
// are this build's, made as tintora_build says.
#pragma once
#include <benchmark/benchmark.h>

#define TINTORA_BENCHMARK_MAIN()                                                                  \
  int main(int argc, char** argv) {                                                              \
    benchmark::AddCustomContext("tintora_build", TINTORA_BUILD);                                  \
    benchmark::AddCustomContext("library_build", "Debian's libbenchmark, without NDEBUG (see README)"); \
    benchmark::Initialize(&argc, argv);                                                          \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;                            \
    benchmark::RunSpecifiedBenchmarks();                                                         \
    benchmark::Shutdown();                                                                       \
    return 0;                                                                                    \
  }
