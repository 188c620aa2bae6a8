// The state of one mapping run, shared by its steps: where each section went, which record
// each symbol became, and the item stream being built.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "elf2obj/mapping.h"

namespace elf2obj {

enum class part { CODE, DATA, BSS, NONE };
constexpr size_t PARTS = 3;
// The symbol kind of a definition in each part.
constexpr uint8_t KIND_OF_PART[PARTS] = {objfmt::KIND_PG, objfmt::KIND_DT, objfmt::KIND_BS};

// What a relocation's symbol S stands for in the module.
struct symbol_ref {
    enum { GLOBAL, PART_LOCAL, ABSOLUTE, UNUSABLE } how = UNUSABLE;
    uint32_t record = 0;     // GLOBAL: the named record
    part where = part::NONE; // the part S lies in, when it is defined in this module
    int64_t offset = 0;      // offset of S in that part; ABSOLUTE: the value
};

// The way out of an alignment the linker cannot give, for sections and common blocks alike.
constexpr const char* ALIGN_ADVICE =
    "drop the alignment request (__attribute__((aligned)), .balign), or convert with "
    "--align=even to accept an even address";

struct mapper {
    mapper(const elf_object& o, const options& p, report& r) : obj(o), opt(p), rep(r) {}

    const elf_object& obj;
    const options& opt;
    report& rep;

    std::vector<part> section_part;       // by section index
    std::vector<uint32_t> section_offset; // offset of the section in its part
    uint32_t part_size[PARTS] = {};

    std::vector<objfmt::symbol_out> named; // in symbol table order until renumbered
    std::vector<int64_t> named_of_symbol;  // by symbol index; -1: no record
    int64_t local_of_part[PARTS] = {-1, -1, -1};
    std::vector<objfmt::symbol_out> locals;

    std::vector<uint8_t> items;
    std::vector<std::pair<size_t, uint32_t>> gblsym_at; // item position, named record
    uint32_t relocations = 0;

    // What the mapping says, each line naming its place: an error (no module is written), a
    // warning, or a note for -v.
    void error(const std::string& line) { rep.errors.push_back(line); }
    void warn(const std::string& line) { rep.warnings.push_back(line); }
    void note(const std::string& line) { rep.notes.push_back(line); }
};

// sections.cpp: the part and offset of every section, with the part sizes raised to even.
void place_sections(mapper& m);
// symbols.cpp: a named record for every global symbol (and static ones with --keep-locals).
void map_symbols(mapper& m);
symbol_ref resolve_symbol(mapper& m, uint32_t index);
// relocations.cpp: the items that lay down one part's sections with their relocations.
void emit_part(mapper& m, part p);

} // namespace elf2obj
