#!/bin/sh
# Times tavlen-thumbnailer -s 256 on the typical skin, start to exit, against its floor: a bare
# offscreen Qt program that writes a PNG (offscreen-png-floor). One warm-up run of each, then 50
# rounds, each running both in turn into fresh output paths; prints the median and the 90th
# percentile of each in milliseconds and the ratio of the medians (target: ≤ 1.2).
#
#   Benchmarks/QuickLook/thumbnailer-process.sh [BUILD_DIR]     (default: build/release)
set -eu

build=${1:-build/release}
thumbnailer=$build/QuickLook/tavlen-thumbnailer
bench=$build/Benchmarks/QuickLook/BenchQuickLook
floor=$build/Benchmarks/OffscreenPNGFloor/offscreen-png-floor
runs=50

for program in "$thumbnailer" "$bench" "$floor"; do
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

now() {
    date +%s%N
}

"$thumbnailer" -s 256 "$work/typical.wsz" "$work/warm-up.png"
"$floor" "$work/warm-up-floor.png"
i=1
while [ "$i" -le "$runs" ]; do
    start=$(now)
    "$thumbnailer" -s 256 "$work/typical.wsz" "$work/thumb-$i.png"
    middle=$(now)
    "$floor" "$work/floor-$i.png"
    end=$(now)
    echo $(( (middle - start) / 1000 )) >> "$work/times"
    echo $(( (end - middle) / 1000 )) >> "$work/floor-times"
    i=$((i + 1))
done

# The median of a file of microseconds, one a line.
median() {
    sort -n "$1" | awk -v n="$runs" '{ t[NR] = $1 } END { print (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2 }'
}

# The median and the 90th percentile of a file of microseconds, in milliseconds.
summary() {
    p90=$(sort -n "$1" | awk -v n="$runs" '{ t[NR] = $1 } END { print t[int(0.9 * n + 0.999999)] }')
    awk -v what="$2" -v n="$runs" -v m="$(median "$1")" -v p="$p90" \
        'BEGIN { printf "%s, %d runs: median %.2f ms, p90 %.2f ms\n", what, n, m / 1000, p / 1000 }'
}

summary "$work/times" "tavlen-thumbnailer -s 256"
summary "$work/floor-times" "offscreen-png-floor"
awk -v a="$(median "$work/times")" -v b="$(median "$work/floor-times")" \
    'BEGIN { printf "ratio of the medians: %.2f (target: at most 1.2)\n", a / b }'
