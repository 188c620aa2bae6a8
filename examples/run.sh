#!/usr/bin/env bash
# The main job on the bundled example ROM program:
#
#   examples/run.sh [build-dir [work-dir]]
#
# builds the object modules from their text descriptions (examples/app, examples/rtlib) with
# mkobj, orders the run-time modules with topo, builds the library lib/rt.lib from that list
# with shelf, lists it with symlist, dumps main.r with itemdump, links the ROM program with
# romlink (-t -v), writes the S-record files of an even/odd ROM pair (motgen -e / -o) and
# an Intel hex file (intelgen), and an ELF file of the program for disassemblers and debuggers
# (img2elf). The programs come from <build-dir>/bin (default: build); the
# files go to <work-dir> (default: <build-dir>/example). Every step stops the script on failure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ -d "$build" ] || { echo "run.sh: no build folder '$build' (build first: cmake -S . -B build && cmake --build build -j2)" >&2; exit 1; }
build=$(cd "$build" && pwd)
bin=$build/bin
work=${2:-$build/example}

for p in mkobj topo shelf symlist itemdump romlink motgen intelgen img2elf; do
    [ -x "$bin/$p" ] || { echo "run.sh: $bin/$p is missing (build first)" >&2; exit 1; }
done

mkdir -p "$work/lib"
cd "$work"
# Remove what an earlier run left, and only that.
rm -f ./*.r rt.in rt.lst rt.symlist main.dump demo demo.sym demo.map \
      demo.e00 demo.o00 demo.h00 demo.elf lib/rt.lib lib/rt.\$\$\$

step() { printf '\n== %s\n' "$*"; }

step "object modules from their descriptions (mkobj)"
for desc in "$here"/app/*.txt "$here"/rtlib/*.txt; do
    name=$(basename "$desc" .txt)
    "$bin/mkobj" "$desc" -o "$name.r"
    echo "$name.r"
done

step "order of the run-time modules (topo rt.in rt.lst)"
# The run-time modules in name order; topo puts every module before the modules it calls,
# because the linker searches a library once, from its start.
(cd "$here/rtlib" && LC_ALL=C ls -- *.txt) | sed 's/\.txt$/.r/' > rt.in
"$bin/topo" rt.in rt.lst
cat rt.lst

step "library lib/rt.lib in that order (shelf lib/rt -v -f rt.lst)"
"$bin/shelf" lib/rt -v -f rt.lst

step "what the library holds (symlist lib/rt.lib)"
"$bin/symlist" lib/rt.lib | tee rt.symlist

step "loader items of main.r (itemdump main.r)"
"$bin/itemdump" main.r > main.dump
head -n 8 main.dump
echo "... ($(wc -l < main.dump) lines in main.dump)"

step "link (CLIB68=lib romlink -t -v +d 100000 +s 400 -o demo startup main spare -lrt)"
# Code (with the exception vectors) at 0 in the ROM pair, data and uninitialised data in RAM
# at 0x100000, a 1 KB stack above them; the library is found through CLIB68.
CLIB68=lib "$bin/romlink" -t -v +d 100000 +s 400 -o demo startup main spare -lrt | tee demo.map

step "S-records for the even and the odd ROM (motgen -e -p32 demo, motgen -o -p32 demo)"
"$bin/motgen" -e -p32 demo
"$bin/motgen" -o -p32 demo

step "Intel hex file (intelgen -p64 demo)"
"$bin/intelgen" -p64 demo

step "ELF file for objdump and gdb (img2elf --reset-vector demo)"
# The code base holds the exception vectors: the entry is the reset vector's address.
"$bin/img2elf" --reset-vector demo
echo "demo.elf"

step "outputs"
cat <<EOF
object modules        $work/*.r
library order         $work/rt.lst
library               $work/lib/rt.lib
library listing       $work/rt.symlist
item dump of main.r   $work/main.dump
output image          $work/demo
symbol listing        $work/demo.sym
size line, hunk map   $work/demo.map
even ROM (S-records)  $work/demo.e00
odd ROM (S-records)   $work/demo.o00
Intel hex             $work/demo.h00
ELF file              $work/demo.elf
EOF
