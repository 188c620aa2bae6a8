// A relocatable ELF object for the 68000, read through libelf into plain records: its
// sections with their bytes, its symbol table and its relocations by the section they patch.
// Only what the mapping to object modules needs is kept; everything is checked here, so the
// mapping may index sections and symbols without further tests.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace elf2obj {

struct input_section {
    std::string name;
    uint32_t type = 0;  // SHT_*
    uint32_t flags = 0; // SHF_*
    uint32_t align = 0;
    uint32_t size = 0;
    std::vector<uint8_t> bytes; // loaded sections, and a group's words (host byte order)
};

// A symbol's section: an index (0: undefined), or one of these for ELF's reserved indices,
// which an object with more than 65279 sections reaches as real section numbers.
constexpr uint32_t SECTION_ABS = 0xFFFFFFF1;
constexpr uint32_t SECTION_COMMON = 0xFFFFFFF2;

struct input_symbol {
    std::string name;
    uint32_t value = 0;
    uint32_t size = 0;
    uint8_t bind = 0;   // STB_*
    uint8_t type = 0;   // STT_*
    uint32_t shndx = 0; // a section index below the section count, SECTION_ABS or SECTION_COMMON
};

struct input_reloc {
    uint32_t offset = 0; // in the patched section (the mapping checks the field fits)
    uint32_t type = 0;   // R_68K_*
    uint32_t sym = 0;    // index into symbols
    int32_t addend = 0;
};

struct elf_object {
    uint32_t flags = 0;                                // e_flags
    std::vector<input_section> sections;               // by section index (0 is the null section)
    std::vector<input_symbol> symbols;                 // by symbol index (0 is the null symbol)
    std::map<size_t, std::vector<input_reloc>> relocs; // by patched section, sorted by offset
    std::vector<size_t> rel_sections; // sections of SHT_REL (no addends): refused by the mapping
};

// Reads the object from its bytes; throws elfkit::failure (its file left empty) saying what is
// wrong when they are not a 32-bit big-endian relocatable 68000 object.
elf_object read_elf(const std::vector<uint8_t>& file);

} // namespace elf2obj
