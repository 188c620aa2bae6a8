// The mapping from a relocatable ELF object to one object module: which part each section
// goes to, which record each symbol becomes, and which loader item each relocation becomes.
// Every case is decided by a table (sections.cpp, relocations.cpp); what the module format or
// the linker cannot express is reported as an error naming the place and the way out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf2obj/elf_input.h"
#include "objfmt/obj_writer.h"

namespace elf2obj {

struct options {
    bool pcrel = false; // --pcrel: code from gcc -mpcrel -ffixed-a5
    uint16_t magic = objfmt::MAGIC_SMALL_CODE;
    bool rodata_in_data = false; // --rodata=data
    std::string entry;           // --entry NAME
    bool weak_is_error = false;  // --weak=error
    bool keep_locals = false;
    std::string prefix;
    bool any_cpu = false;
    std::string module_name; // -n NAME; empty: from the file name
};

// What the mapping says about one object: errors (no module may be written), warnings, and
// notes for -v. Each line names its place; the driver puts the file name in front.
struct report {
    std::vector<std::string> errors, warnings, notes;
};

// The module for `obj`; `module.items` is empty when report.errors is not.
objfmt::module_out map_object(const elf_object& obj, const options& opt, report& rep);

} // namespace elf2obj
