#!/bin/sh
# make bench, after the timings: instructions a call of the pixel routines take, counted by callgrind
# over one whole-screen pass of the bench (224,000 pixels), beside the instructions a pixel of the
# direct baseline pass takes, loop included.
set -e
bench=$1
pixels=224000

# Instructions inside the functions matching $2 during benchmark $1.
count() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "--toggle-collect=$2" "$bench" \
    "--benchmark_filter=^$1\$" --benchmark_min_time=0 2>&1 >/dev/null | sed -n 's/.*I *refs: *//p' | tr -d ,
}

# Each: the routine, the function it calls for a pixel, the benchmark, and its pass over the screen.
export TINTORA_BENCH_COUNTING=1
for routine in quickplot:setpixel:BM_QuickplotScreen:plotpass quickread:getpixel:BM_QuickreadScreen:readpass; do
  name=${routine%%:*}
  rest=${routine#*:}
  inner=${rest%%:*}
  rest=${rest#*:}
  bm=${rest%%:*}
  passfn=${rest#*:}
  call=$(count "$bm" "*::$inner(*")
  pass=$(count "$bm" "*$passfn(*")
  base=$(count "${bm}_Baseline" "*$passfn(*")
  awk -v n="$name" -v f="$inner" -v c="$call" -v p="$pass" -v b="$base" -v px="$pixels" 'BEGIN {
    each = c > 0 ? sprintf("%.1f instructions a %s", c / px, f) : sprintf("%s inlined into the pass", f)
    printf "%s: %s, %.1f a pixel of the pass; baseline %.1f a pixel; ratio %.2f\n", n, each, p / px, b / px, p / b }'
done
