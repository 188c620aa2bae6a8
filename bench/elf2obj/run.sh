#!/usr/bin/env bash
# Times elf2obj converting a generated set of relocatable objects ($COUNT, default 300, of
# about 22 KB each: 150 functions with code, read-only data, data, uninitialised data and a
# relocation in every few words) against m68k-linux-gnu-objcopy copying the same objects,
# and against cat reading them once. Wall and processor times are each the best of $RUNS
# runs (default 7).
#
#   bench/elf2obj/run.sh [build-dir]      (default: build; elf2obj is built there)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-7}
count=${COUNT:-300}
cmake --build "$build" --target elf2obj >/dev/null
elf2obj=$build/bin/elf2obj

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# gen N: a source with N functions that call each other and outside code, reach data
# absolutely, and a data table of pointers to them.
gen() {
    local n=$1 i
    echo "	.text"
    for ((i = 0; i < n; i++)); do
        echo "	.globl	f$i"
        echo "f$i:	move.l	#tab+$((i * 4)),%a0"
        echo "	move.l	(%a0),%d0"
        echo "	add.l	counter,%d0"
        echo "	move.l	%d0,counter"
        echo "	jsr	ext$((i % 17))"
        echo "	lea	msg,%a1"
        echo "	bsr.w	f$(((i + 1) % n))"
        echo "	rts"
    done
    echo "	.section .rodata"
    echo "msg:	.string	\"a generated object for the benchmark\""
    echo "	.data"
    echo "tab:"
    for ((i = 0; i < n; i++)); do echo "	.long	f$i"; done
    echo "	.bss"
    echo "counter:	.space	4"
}
mkdir objs
gen 150 >src.s
for ((k = 0; k < count; k++)); do
    m68k-linux-gnu-as -m68000 -o "objs/m$k.o" src.s
done
bytes=$(cat objs/*.o | wc -c)

source "$root/bench/best_of.sh"
clean_up() { rm -f objs/*.r objs/*.copy; }

one_by_one() { # PROGRAM...: one process per object
    for o in objs/*.o; do "$@" "$o"; done
}
objcopy_each() { for o in objs/*.o; do m68k-linux-gnu-objcopy "$o" "${o%.o}.copy"; done; }
export -f one_by_one objcopy_each

printf '%-40s %7s %7s\n' "$count objects, $((bytes / 1024)) KB" "wall" "cpu"
row() {
    local label=$1 wall cpu
    shift
    read -r wall cpu <<<"$(best "$@")"
    printf '%-40s %7d %7d\n' "$label" "$wall" "$cpu"
}
row "cat (reading every object once)" sh -c 'cat objs/*.o >/dev/null'
row "elf2obj, one run for all" sh -c "'$elf2obj' objs/*.o"
row "elf2obj, one run per object" bash -c "one_by_one '$elf2obj'"
row "m68k-linux-gnu-objcopy, one per object" bash -c objcopy_each
echo "(ms, best of $runs)"
