// What the two bridges to ELF share: libelf's set-up, a handle that ends what libelf began,
// and the 68000's ELF facts that the C library's <elf.h> leaves unnamed.
#pragma once

#include <libelf.h>

#include <cstdint>
#include <memory>

namespace elfkit {

// The e_flags bit of code for the plain 68000: GNU as sets it on objects built with -m68000,
// and disassemblers and debuggers choose the 68000 by it.
constexpr uint32_t EF_M68K_68000 = 0x01000000;

// The relocation types of GNU's C++ vtable notes, which carry no field.
constexpr uint32_t R_68K_GNU_VTINHERIT = 23;
constexpr uint32_t R_68K_GNU_VTENTRY = 24;

struct elf_closer {
    void operator()(Elf* e) const { elf_end(e); }
};
// An ELF descriptor ended when it goes out of scope.
using elf_handle = std::unique_ptr<Elf, elf_closer>;

// libelf must be told the ELF version its caller speaks before any other call; false when
// the installed libelf is too old for it.
inline bool libelf_ready() {
    return elf_version(EV_CURRENT) != EV_NONE;
}

} // namespace elfkit
