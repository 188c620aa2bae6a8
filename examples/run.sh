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
# (img2elf), and runs the ROM pair from reset on a simulated 68000 board (romrun), showing what
# the program left in RAM and tracing every instruction. Then the C example (examples/c): compiled with m68k-linux-gnu-gcc, converted by
# elf2obj, linked with the legacy start-up and libraries and the C run-time library into a ROM
# (S-records, Intel hex, ELF) run on romrun from its S-record pair, and with the Linux start-up into a program that runs under qemu-m68k.
# Last, ROM production on a second link of the demo, demo-crc, with the module romsum: a CRC-32
# and a 16-bit sum stored in the ROM by romlink (--checksum) within a 64 KB budget
# (--rom-size), why each library module was linked (--why), the sums of its two chips as an
# EPROM programmer shows them (motgen --sums), and the written files verified as files read
# back from the chips (motgen --verify).
# The programs come from <build-dir>/bin (default: build), the C run-time library from
# <build-dir>/lib; the files go to <work-dir> (default: <build-dir>/example), those of the C
# example to its folder c/. Every step stops the script on failure.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ -d "$build" ] || { echo "run.sh: no build folder '$build' (build first: cmake -S . -B build && cmake --build build -j2)" >&2; exit 1; }
build=$(cd "$build" && pwd)
bin=$build/bin
work=${2:-$build/example}

for p in mkobj topo shelf symlist itemdump romlink motgen intelgen img2elf elf2obj romrun; do
    [ -x "$bin/$p" ] || { echo "run.sh: $bin/$p is missing (build first)" >&2; exit 1; }
done

# The C example: GCC for the 68000, the C run-time library built with the programs, and qemu.
for f in lib/c68pc.lib lib/crtlinux.r m68k-flags.sh; do
    [ -f "$build/$f" ] || { echo "run.sh: $build/$f is missing (build first)" >&2; exit 1; }
done
for p in m68k-linux-gnu-gcc qemu-m68k; do
    command -v "$p" >/dev/null || { echo "run.sh: $p is missing (./setup.sh installs it)" >&2; exit 1; }
done

mkdir -p "$work/lib"
cd "$work"
# Remove what an earlier run left, and only that.
rm -f ./*.r rt.in rt.lst rt.symlist main.dump demo demo.sym demo.map \
      demo.e00 demo.o00 demo.h00 demo.elf demo.run demo.trace lib/rt.lib lib/rt.\$\$\$ \
      demo-crc demo-crc.map demo-crc.why demo-crc.e00 demo-crc.o00 demo-crc.sums demo-crc.verify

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

step "run the ROM pair from reset (romrun -v -s demo.sym --ram __H1_org:64K ... --trace=demo.trace demo.e00 demo.o00)"
# The board: the two 32 KB chips at 0, 64 KB of RAM where the data was linked. The start-up
# copies the data, main leaves the greeting in buffer, its length and checksum, and the
# processor stops (status 123) with the stack back at _Storg_. romrun reports on the error
# output, which goes to demo.run; demo.trace has a line for every instruction the run took.
status=0
"$bin/romrun" -v -s demo.sym --chip-size 32 --ram __H1_org:64K --dump buffer:32 --dump length:2 \
    --dump sum:2 --trace=demo.trace demo.e00 demo.o00 2> demo.run || status=$?
cat demo.run
echo "demo.trace: $(wc -l < demo.trace) instructions, the last: $(tail -n 1 demo.trace)"
expect_in() { grep -qF -- "$2" "$1" || { echo "run.sh: $1 does not show: $2" >&2; exit 1; }; }
[ "$status" -eq 123 ] || { echo "run.sh: romrun ended with status $status, not 123 (stopped)" >&2; exit 1; }
expect_in demo.run "10001E  68 65 6C 6C 6F 20 66 72 6F 6D 20 52 4F 4D 21 00  |hello from ROM!.|"
expect_in demo.run "10003E  00 0F "
expect_in demo.run "100040  8B 1A "
expect_in demo.run "stack pointer 0x100442 <_Storg_>"

step "C example: compile with GCC and convert (elf2obj --pcrel cdemo.o glue.o)"
# cdemo.c (PC-relative model, a5 kept for the small-data base) is called by the legacy start-up
# and calls the legacy checksum of lib/rt.lib through glue.S. Its files go to c/.
mkdir -p c
cd c
rm -f cdemo.o glue.o cdemo.r glue.r cdemo cdemo.sym cdemo.e00 cdemo.o00 cdemo.h00 cdemo.elf cdemo.run \
      cdemo-linux cdemo-linux.sym cdemo-linux.elf
# The PC-relative model's flags, hermetic (the run-time's and GCC's own headers only), as the
# build states them (cmake/m68k.cmake writes m68k-flags.sh). cdemo.c keeps its frame pointer:
# without line or call-frame information gdb finds a caller through a6 alone (finish, nexti
# over a call, backtrace).
. "$build/m68k-flags.sh"
# shellcheck disable=SC2086 # the flags are words
m68k-linux-gnu-gcc $M68K_CFLAGS_pcrel -fno-omit-frame-pointer -c "$here/c/cdemo.c" -o cdemo.o
m68k-linux-gnu-gcc -m68000 -c "$here/c/glue.S" -o glue.o
"$bin/elf2obj" --pcrel cdemo.o glue.o
# The C run-time library (c68pc.lib) and the Linux start-up lie in <build-dir>/lib, the legacy
# library in ../lib; the relative path keeps the names romlink opens short.
clib="../lib;$(realpath --relative-to=. "$build/lib")"

step "C example: ROM (romlink -t +d 100000 +s 400 -o cdemo ../startup cdemo glue -lc68pc -lrt), its ELF file for gdb"
CLIB68=$clib "$bin/romlink" -t +d 100000 +s 400 -o cdemo ../startup cdemo glue -lc68pc -lrt
"$bin/motgen" -e -p32 cdemo
"$bin/motgen" -o -p32 cdemo
"$bin/intelgen" -p64 cdemo
"$bin/img2elf" --reset-vector cdemo

step "C example: the ROM pair on romrun (romrun -v -s cdemo.sym --ram __H1_org:64K ... cdemo.e00 cdemo.o00)"
# main returns 42 in d0 when both checksums agree; the legacy start-up then stops.
status=0
"$bin/romrun" -v -s cdemo.sym --chip-size 32 --ram __H1_org:64K --dump buffer:14 --dump length:4 \
    --dump sum:2 cdemo.e00 cdemo.o00 2> cdemo.run || status=$?
cat cdemo.run
[ "$status" -eq 123 ] || { echo "run.sh: romrun ended with status $status, not 123 (stopped)" >&2; exit 1; }
expect_in cdemo.run "D0 0000002A "
expect_in cdemo.run "|hello from C!.|"
expect_in cdemo.run "00 00 00 0D "
expect_in cdemo.run "E2 4B "

step "C example under qemu-m68k (romlink +c 100000 ... crtlinux ..., img2elf --merge)"
# The same modules with the Linux start-up, at a code base a Linux user process can map.
CLIB68=$clib "$bin/romlink" -t +c 100000 -o cdemo-linux crtlinux cdemo glue -lc68pc -lrt
"$bin/img2elf" --merge cdemo-linux
status=0
qemu-m68k -cpu m68000 ./cdemo-linux.elf || status=$?
echo "exit status $status (42: the legacy checksum and the one computed in C agree)"
[ "$status" -eq 42 ] || { echo "run.sh: the C example ended with status $status, not 42" >&2; exit 1; }
cd ..

step "ROM production: demo-crc (romlink -v ... --rom-size 64K --checksum rom_crc=crc32 --checksum rom_sum=sum16 --why demo-crc.why ... romsum -lrt)"
# The demo's modules and romsum, whose two slots take the checksums: the CRC-32 (zlib's) of
# the ROM from the code base to the end of the data image, then its 16-bit byte sum, which
# counts the CRC as stored. The demo's own ROM above stays as it was.
CLIB68=lib "$bin/romlink" -v +d 100000 +s 400 -o demo-crc --rom-size 64K \
    --checksum rom_crc=crc32 --checksum rom_sum=sum16 --why demo-crc.why \
    startup main spare romsum -lrt | tee demo-crc.map
cat demo-crc.why

step "ROM production: the sums of the two chips (motgen -e -p32 --sums demo-crc, motgen -o ...)"
"$bin/motgen" -e -p32 --sums demo-crc | tee demo-crc.sums
"$bin/motgen" -o -p32 --sums demo-crc | tee -a demo-crc.sums

step "ROM production: the files verified as read back (motgen -e -p32 --verify demo-crc.e00 demo-crc, ...)"
"$bin/motgen" -e -p32 --verify demo-crc.e00 demo-crc | tee demo-crc.verify
"$bin/motgen" -o -p32 --verify demo-crc.o00 demo-crc | tee -a demo-crc.verify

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
run on romrun         $work/demo.run
its trace             $work/demo.trace
C example             $work/c/cdemo.r, glue.r (from GCC's objects, by elf2obj)
C example ROM         $work/c/cdemo, cdemo.sym, cdemo.e00, cdemo.o00, cdemo.h00, cdemo.elf, cdemo.run
C example for qemu    $work/c/cdemo-linux.elf (exit status 42)
ROM with checksums    $work/demo-crc, demo-crc.map, demo-crc.why (romlink --checksum, --why)
its chips             $work/demo-crc.e00, demo-crc.o00, demo-crc.sums, demo-crc.verify
EOF
