// Writes an ELF plan through libelf, which lays down every header and table in the 68000's
// byte order. The file layout is ours (ELF_F_LAYOUT), so that each loadable segment's file
// offset is congruent to its address modulo the segment alignment:
//
//   ELF header, program headers
//   root code            at an offset ≡ code base   (mod 0x2000)
//   data (jump table)    at an offset ≡ data base   (mod 0x2000)
//   overlay hunks, .symtab, .strtab, .shstrtab, section headers
#pragma once

#include <string>

#include "img2elf/elf_plan.h"
#include "img2elf/rom_program.h"

namespace img2elf {

// Writes the file to the open descriptor `fd`; throws elfkit::failure naming `output_name`
// when libelf fails.
void write_elf(int fd, const std::string& output_name, const elf_plan& plan,
               const rom_program& program);

} // namespace img2elf
