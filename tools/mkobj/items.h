// The item stream of a module described as item names and operands ("WREL EXPR ADD GBLSYM 3
// SMLINT 4", "DBG_AUTO i -4 i"). Items are encoded in the order written; the stream also
// follows which items stand at top level, so that it knows how many bytes the items place in
// the code and in the data (the default code and data sizes of the module).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkobj/tokens.h"

namespace fixture {

struct item_stream {
    std::vector<uint8_t> bytes;
    uint32_t code_placed = 0; // current location in the code
    uint32_t data_placed = 0; // current location in the initialised data
    enum class place { CODE, DATA, COMMON } where = place::CODE;
    uint32_t operands_due = 0; // operand expressions still to come before the next top-level item
};

// True when a statement starting with `word` is a line of items.
bool starts_items(const std::string& word);

// Encodes every item of the statement (from its first token) onto the stream.
void add_items(const statement& s, item_stream& st);

} // namespace fixture
