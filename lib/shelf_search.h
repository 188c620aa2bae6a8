// Finding a module of the old library by name, searching forward from a position, without
// re-reading the library for every search: one walk over its members records where each
// module lies and where a search would have to stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "objfmt/obj_reader.h"

namespace lib::shelf {

// A search from a position steps over directory blocks and compares the modules of the two
// code models by name; a module of the third kind, a bad member or the end of the file ends
// it.
struct library_index {
    std::unordered_map<std::string, std::vector<uint64_t>> modules; // name -> header positions
    std::vector<uint64_t> stops; // where a search ends, ascending
};

// Walks the library's members from offset 0. Leaves `in` at an unspecified position.
library_index index_library(objfmt::stream& in);

// The header position of the first module named `key` (a name key) that a search starting
// at member position `from` meets, or none.
std::optional<uint64_t> search_from(const library_index& ix, const std::string& key, uint64_t from);

} // namespace lib::shelf
