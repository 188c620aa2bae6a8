// Debug items and the member specs of DBG_STRUCT_DEF: names with their NUL, numbers
// big-endian, type tokens ("**:3") as their modifier bytes, base letter and tag number.
#pragma once

#include <cstdint>
#include <vector>

#include "objfmt/item_table.h"
#include "tools/mkobj/tokens.h"

namespace fixture {

// Writes a debug item of `row`, reading its operands from `r`.
void put_debug_item(const objfmt::item_row& row, token_reader& r, std::vector<uint8_t>& out);

// Writes the member spec `what` (member, field or memberkind) with its kind byte, reading its
// operands from `r`.
void put_member(const char* what, uint8_t member_kind, token_reader& r, std::vector<uint8_t>& out);

} // namespace fixture
