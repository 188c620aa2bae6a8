#!/usr/bin/env bash
# Times motgen and intelgen on a 16 MB image. Each conversion is set against the cost of
# reading its input once and writing its output bytes once with cat, and the S-record run
# against objcopy writing S-records of the same 16 MB. Every time is the best of $RUNS runs.
#
#   bench/rom/run.sh [build-dir]      (default: build; motgen and intelgen are built there)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-7}
cmake --build "$build" --target motgen intelgen >/dev/null
bin=$build/bin

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 16 MB of random program bytes behind a 28-byte image header: magic 0x601A, code size
# 0x01000000, code base 0x400, no relocation.
head -c $((16 * 1024 * 1024)) /dev/urandom >raw.bin
{
    printf '\x60\x1a\x01\x00\x00\x00'
    printf '\x00%.0s' {1..16}
    printf '\x00\x00\x04\x00\x00\x01'
    cat raw.bin
} >img

# best_ms COMMAND...: the shortest wall time of $runs runs, in milliseconds.
best_ms() {
    local best=999999999 start end
    for _ in $(seq "$runs"); do
        rm -f img.[mhoe]?? copy out.srec
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        ((end - start < best)) && best=$((end - start))
    done
    echo $((best / 1000000))
}

read_ms=$(best_ms cat img)
printf '%-34s %6s %9s %9s %6s\n' "conversion" "ms" "cat in+out" "out MB" "ratio"

# bench_case LABEL PROGRAM ARGS...: converts, then times cat writing the same output once.
bench_case() {
    local label=$1
    shift
    local ms out_mb write_ms base
    ms=$(best_ms "$@" img)
    "$@" img >/dev/null
    out_mb=$(cat img.[mhoe]?? | wc -c | awk '{printf "%.1f", $1 / 1048576}')
    cat img.[mhoe]?? >all.out
    write_ms=$(best_ms sh -c 'cat all.out >copy')
    rm -f all.out
    base=$((read_ms + write_ms))
    printf '%-34s %6d %9d %9s %6s\n' "$label" "$ms" "$base" "$out_mb" \
        "$(awk -v a="$ms" -v b="$base" 'BEGIN { printf "%.2f", a / b }')"
}

bench_case "motgen -a3 -p16384 (1 ROM, S2)" "$bin/motgen" -a3 -p16384
bench_case "motgen -p64 (256 ROMs, S1)" "$bin/motgen" -p64
bench_case "motgen -a4 -p8192 -e (1 ROM, S3)" "$bin/motgen" -a4 -p8192 -e
bench_case "intelgen -p64 (256 ROMs)" "$bin/intelgen" -p64

if command -v objcopy >/dev/null; then
    printf '%-34s %6d\n' "objcopy -I binary -O srec" \
        "$(best_ms objcopy -I binary -O srec raw.bin out.srec)"
fi
echo "(cat in+out: cat reading the image plus cat writing the output bytes once)"
