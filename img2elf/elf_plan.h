// What the ELF file holds, decided item by item from a ROM program: the loadable segments,
// the sections and the symbols. The writer (elf_writer.h) only lays this out in the file.
//
//   part                  segment (address order)          section      symbols
//   root code             R X at the code base             .text        functions
//   jump-table slots      with the data                    .jtab        NAME.slot
//   initialised data      R W (X with slots), loaded       .data        objects
//                         after the code in ROM (p_paddr)
//   uninitialised data    R W, no file bytes; one segment  .bss         objects
//                         with the data when it follows it
//   overlay hunk n        none (linked for address 0)      .overlayN    functions
//   absolutes, __H marks                                                untyped
//
// With `merge`, parts that follow each other in memory share one R W X segment, and so do
// parts that share a page (the gap between them written as zeros).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "img2elf/rom_program.h"

namespace img2elf {

// Segments are aligned to this in the file; it is also the largest page a loader maps.
constexpr uint32_t SEGMENT_ALIGN = 0x2000;

struct elf_segment {
    uint32_t vaddr = 0, paddr = 0, memsz = 0;
    uint32_t filesz = 0; // the parts' bytes from the payload, and zeros between them
    uint32_t flags = 0;  // PF_R, PF_W, PF_X
};

struct output_section {
    std::string name;
    uint32_t type = 0;  // SHT_PROGBITS or SHT_NOBITS
    uint32_t flags = 0; // SHF_ALLOC, SHF_WRITE, SHF_EXECINSTR
    uint32_t addr = 0;
    byte_span bytes;  // for SHT_NOBITS only the size counts
    int segment = -1; // the segment that loads it, -1 for none
};

// Where a symbol's value lies: an index into elf_plan::sections, or absolute.
constexpr int ABSOLUTE_SECTION = -1;

struct output_symbol {
    std::string name;
    uint32_t value = 0, size = 0;
    unsigned char type = 0; // STT_NOTYPE, STT_FUNC, STT_OBJECT
    int section = ABSOLUTE_SECTION;
};

struct elf_plan {
    uint32_t entry = 0;
    std::vector<elf_segment> segments;    // in address order
    std::vector<output_section> sections; // in file order
    std::vector<output_symbol> symbols;   // every symbol of the listing, then the slots
};

struct entry_choice {
    enum { code_base, reset_vector, named } kind = code_base;
    std::string name; // a symbol of the listing, else a hexadecimal address
};

struct plan_options {
    bool merge = false;
    entry_choice entry;
};

// The plan for `program`; throws elfkit::failure (its file left empty: the image) when the
// program cannot be an ELF file as asked.
elf_plan plan_elf(const rom_program& program, const plan_options& options);

} // namespace img2elf
