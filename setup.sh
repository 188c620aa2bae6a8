#!/usr/bin/env bash
# Installs the Debian packages that building and testing need and the machine lacks. Both of
# the README's commands and CI start here; it does nothing when everything is present.
set -euo pipefail

packages=(
  cmake g++ python3 pkg-config         # the build
  libgtest-dev libgmock-dev            # unit and end-to-end tests
  libbenchmark-dev                     # benchmarks under bench/
  clang libclang-rt-dev                # fuzzing and sanitizer builds
  clang-format                         # the formatting check (tools/format.sh)
  libelf-dev                           # ELF reading and writing (img2elf, elf2obj)
  binutils-m68k-linux-gnu              # objdump, as and ld for the 68000 in tests
  gcc-m68k-linux-gnu                   # C for the 68000: the C example and its tests
  qemu-user                            # qemu-m68k runs linked programs on a 68000 model
  gdb-multiarch                        # loads exported programs in tests
)

need=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0

echo "setup.sh: installing ${need[*]}" >&2
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
