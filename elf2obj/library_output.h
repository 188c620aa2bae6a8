// An archive's converted members written as one library, in the order topo gives for the same
// modules, so that the linker's single pass over it finds each member after its users.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf2obj/mapping.h"
#include "host/console.h"

namespace elf2obj {

struct converted_member {
    std::string label; // "lib.a(member.o)"
    std::string member;
    std::vector<uint8_t> bytes; // the written module
    report rep;
};

// Writes `members`, converted from the archive `input`, as the library `out`, with a warning
// on `con` for each cycle the order had to break; throws elfkit::failure when it cannot.
void write_library(const std::string& input, const std::string& out,
                   const std::vector<converted_member>& members, host::console& con);

} // namespace elf2obj
