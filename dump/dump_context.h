// The state of one dump run: the module's symbol names, the three location counters, the
// current place and the structure-tag table.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "objfmt/obj_reader.h"

namespace dump {

constexpr size_t NAME_LIMIT = 127;      // characters shown of any name
constexpr size_t MAX_TAGS = 512;        // structure tags remembered per module
constexpr size_t TAG_POOL_BYTES = 4096; // room for the tag names, each with its NUL

enum class place_kind { CODE, DATA, COMMON };

struct struct_tags {
    std::vector<std::string> names; // tag t is names[t - 1]
    size_t pool_used = 0;
    unsigned count = 0; // tags declared, also beyond MAX_TAGS

    unsigned enter(const std::string& name);
    const char* name_of(unsigned tag) const; // "?" for a tag that was never stored
};

struct dump_context {
    dump_context(std::ostream& o, objfmt::stream& i) : out(o), in(i) {}

    std::ostream& out;
    objfmt::stream& in;
    objfmt::symbol_tables symbols;
    uint16_t code_counter = 0;
    uint16_t data_counter = 0;
    uint16_t common_counter = 0;
    place_kind place = place_kind::CODE;
    unsigned common_number = 0;
    struct_tags tags;

    uint16_t& counter();
    const char* global_name(unsigned n) const; // "?" beyond the named table
};

enum class item_result {
    NEXT, // the line is complete; more items follow
    LAST, // the line is complete and ends the dump (THEEND)
    CUT,  // the file ended before or inside the item: nothing of it is shown
};

// Builds the line (without its newline) of the item at the current stream position.
item_result dump_item(dump_context& ctx, std::string& line);

} // namespace dump
