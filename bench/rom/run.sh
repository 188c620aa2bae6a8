#!/usr/bin/env bash
# Times motgen and intelgen on a 16 MB image. Each conversion is set against the cost of
# reading its input once and writing its output bytes once with cat, and the S-record run
# against objcopy writing S-records of the same 16 MB. Wall and processor times are each the
# best of $RUNS runs (default 11); on a busy machine the processor time is the steadier one.
#
#   bench/rom/run.sh [build-dir]      (default: build; motgen and intelgen are built there)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-11}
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

source "$root/bench/best_of.sh"
clean_up() { rm -f img.[mhoe]?? copy out.srec; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

read -r read_wall read_cpu <<<"$(best cat img)"
printf '%-34s %7s %7s %7s %7s %7s %7s\n' "" "wall" "cat" "ratio" "cpu" "cat" "ratio"

# bench_case LABEL PROGRAM ARGS...: converts, then times cat writing the same output once.
bench_case() {
    local label=$1
    shift
    local wall cpu write_wall write_cpu base_wall base_cpu
    read -r wall cpu <<<"$(best "$@" img)"
    "$@" img >/dev/null
    cat img.[mhoe]?? >all.out
    read -r write_wall write_cpu <<<"$(best sh -c 'cat all.out >copy')"
    rm -f all.out
    base_wall=$((read_wall + write_wall))
    base_cpu=$((read_cpu + write_cpu))
    printf '%-34s %7d %7d %7s %7d %7d %7s\n' "$label" "$wall" "$base_wall" \
        "$(ratio "$wall" "$base_wall")" "$cpu" "$base_cpu" "$(ratio "$cpu" "$base_cpu")"
}

bench_case "motgen -a3 -p16384 (1 ROM, S2)" "$bin/motgen" -a3 -p16384
bench_case "motgen -p64 (256 ROMs, S1)" "$bin/motgen" -p64
bench_case "motgen -a4 -p8192 -e (1 ROM, S3)" "$bin/motgen" -a4 -p8192 -e
bench_case "intelgen -p64 (256 ROMs)" "$bin/intelgen" -p64

if command -v objcopy >/dev/null; then
    read -r wall cpu <<<"$(best objcopy -I binary -O srec raw.bin out.srec)"
    printf '%-34s %7d %7s %7s %7d\n' "objcopy -I binary -O srec" "$wall" "" "" "$cpu"
fi
echo "(ms, best of $runs; cat: cat reading the image plus cat writing the same output once)"
