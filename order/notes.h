// What the orderer keeps of its input: the module files in the order their names were first
// met, and the global symbols of those modules that matter for the order (code and data
// definitions, and references).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace order {

// One kept symbol record. `item` is the index of its module file in topo_input::items.
struct symbol_note {
    uint8_t kind = 0; // low 3 bits of the stored kind: 2 or 3 (definition), 7 (reference)
    uint8_t symbol_flags = 0;
    uint16_t value_low = 0;
    uint32_t item = 0;
    std::string name;
};

// The two symbol lists are in list order: each note read is added at the front, so the last
// note read comes first.
struct topo_input {
    std::vector<std::string> items; // file names, as read, each once, in first-met order
    std::vector<symbol_note> definitions;
    std::vector<symbol_note> references;
};

} // namespace order
