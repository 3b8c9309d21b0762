#!/usr/bin/env bash
# Instructions per swap of the native pool: runs the swap loop of bench/uniswap_v3_bench.cpp (BM_Swap) under
# callgrind with collection switched on only inside the pool's swap function, and divides the instructions
# counted there by the number of calls callgrind saw. With --functions it also lists the functions that
# take the most of them (self cost, share of the total).
#
# Usage: bench/swap_instructions.sh [--functions] [build dir]
# The build dir (default build/bench) is configured with -DOMBRELIX_BUILD_BENCH=ON and built when the
# benchmark is missing. Needs valgrind.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

functions=0
if [ "${1:-}" = "--functions" ]; then
  functions=1
  shift
fi
build="${1:-$root/build/bench}"
bench="$build/bench/uniswap_v3_bench"

command -v valgrind >/dev/null || { echo "swap_instructions: needs valgrind (apt-get install valgrind)" >&2; exit 1; }
if [ ! -x "$bench" ]; then
  python="$root/.venv/bin/python"
  [ -x "$python" ] || python="$(command -v python3.12)"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOMBRELIX_BUILD_BENCH=ON \
    -DOMBRELIX_BUILD_TESTS=OFF -DPython_EXECUTABLE="$python" >/dev/null
  cmake --build "$build" --target uniswap_v3_bench --parallel "${OMBRELIX_JOBS:-4}" >/dev/null
fi

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
swap_function='ombrelix::uniswap_v3::swap('
valgrind --tool=callgrind --callgrind-out-file="$out" "--toggle-collect=${swap_function}*" \
  "$bench" --benchmark_filter='^BM_Swap$' --benchmark_min_time=0.000001 >/dev/null 2>&1

# Names are written once, "(id) name", then as "(id)": collect the ids of the swap function, then add up
# the calls into it and read the total.
awk -v fn="$swap_function" '
  /^c?fn=\(/ {
    id = $0; sub(/^c?fn=/, "", id); name = id; sub(/\).*/, ")", id); sub(/^\([0-9]+\) ?/, "", name)
    if (name != "" && index(name, fn) == 1) swap_ids[id] = 1
    into_swap = ($0 ~ /^cfn=/) && (id in swap_ids)
    next
  }
  /^calls=/ { if (into_swap) { split($0, c, /[= ]/); swaps += c[2] } into_swap = 0; next }
  /^(summary|totals):/ { total = $2 }
  END {
    if (swaps == 0) { print "swap_instructions: no call of the swap function was recorded" > "/dev/stderr"; exit 1 }
    printf "%d swaps, %d instructions, %.0f instructions per swap\n", swaps, total, total / swaps
  }' "$out"

if [ "$functions" = 1 ]; then
  callgrind_annotate --threshold=95 "$out" 2>/dev/null |
    awk '/ file:function$/ { listing = 1; next } listing && NF' | sed -E 's/ \[[^]]*\]$//' | head -30
fi
