#!/bin/sh
# Times tavlen-thumbnailer -s 256 on the typical skin, start to exit: one warm-up run, then 50
# runs, each into a fresh output path; prints the median and the 90th percentile in milliseconds.
#
#   Benchmarks/QuickLook/thumbnailer-process.sh [BUILD_DIR]     (default: build/release)
set -eu

build=${1:-build/release}
thumbnailer=$build/QuickLook/tavlen-thumbnailer
bench=$build/Benchmarks/QuickLook/BenchQuickLook
runs=50

for program in "$thumbnailer" "$bench"; do
    if [ ! -x "$program" ]; then
        echo "thumbnailer-process.sh: $program is missing; build the release preset" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A desktop session has a private runtime folder; without one Qt warns on every start.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
"$bench" --write-typical-skin "$work/typical.wsz"

"$thumbnailer" -s 256 "$work/typical.wsz" "$work/warm-up.png"
i=1
while [ "$i" -le "$runs" ]; do
    start=$(date +%s%N)
    "$thumbnailer" -s 256 "$work/typical.wsz" "$work/thumb-$i.png"
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 )) >> "$work/times"
    i=$((i + 1))
done

sort -n "$work/times" | awk -v n="$runs" '
    { t[NR] = $1 }
    END {
        median = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
        p90 = t[int(0.9 * n + 0.999999)]
        printf "tavlen-thumbnailer -s 256, %d runs: median %.2f ms, p90 %.2f ms\n", n, median / 1000, p90 / 1000
    }'
