#!/bin/sh
# Runs tavlen-thumbnailer and skintool on each hostile archive (BenchSkinKit
# --write-hostile-archives) and prints the wall time, the CPU time (user + system, steadier on a
# loaded machine) and the peak resident size of every run; exits 1 when a run takes more than 1 s
# of CPU or 200 MB.
#
#   Benchmarks/SkinKit/hostile-archives.sh [BUILD_DIR]     (default: build/release)
set -eu

build=${1:-build/release}
thumbnailer=$build/QuickLook/tavlen-thumbnailer
skintool=$build/Packages/SkinKit/Sources/skintool/skintool
bench=$build/Benchmarks/SkinKit/BenchSkinKit

for program in "$thumbnailer" "$skintool" "$bench" /usr/bin/time; do
    if [ ! -x "$program" ]; then
        echo "hostile-archives.sh: $program is missing; build the release preset" >&2
        exit 2
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
fi
"$bench" --write-hostile-archives "$work/archives"

over=0
printf '%-16s %-12s %8s %8s %8s %s\n' archive program seconds cpu MB exit
for archive in "$work"/archives/*.wsz; do
    name=$(basename "$archive" .wsz)
    for program in thumbnailer skintool; do
        if [ "$program" = thumbnailer ]; then
            set -- "$thumbnailer" -s 256 "$archive" "$work/$name.png"
        else
            set -- "$skintool" --png "$work/$name-skintool.png" "$archive"
        fi
        status=0
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || status=$?
        # The last line: "Command exited with non-zero status" may come first.
        read -r seconds user system kilobytes <<EOF_TIME
$(tail -n 1 "$work/time")
EOF_TIME
        cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
        megabytes=$(awk -v k="$kilobytes" 'BEGIN { printf "%.1f", k / 1024 }')
        printf '%-16s %-12s %8s %8s %8s %s\n' "$name" "$program" "$seconds" "$cpu" "$megabytes" "$status"
        if awk -v c="$cpu" -v k="$kilobytes" 'BEGIN { exit !(c > 1 || k > 200 * 1024) }'; then
            over=1
        fi
    done
done
exit $over
