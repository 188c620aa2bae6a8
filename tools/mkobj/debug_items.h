// Debug items and the member specs of DBG_STRUCT_DEF: names with their NUL, numbers
// big-endian, type tokens ("**:3") as their modifier bytes, base letter and tag number.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/mkobj/tokens.h"

namespace fixture {

// Writes debug item `code` (`what` is its name: "DBG_AUTO", ...) or the member spec `member`,
// `field` or `memberkind`, reading its operands from `r`.
void put_debug_item(const char* what, uint8_t code, token_reader& r, std::vector<uint8_t>& out);

} // namespace fixture
