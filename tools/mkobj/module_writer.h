// One object module described statement by statement: header fields, symbol records and the
// item stream. The shared module writer lays it out; the description may then override header
// fields with values that do not match the layout, for malformed fixtures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objfmt/obj_writer.h"
#include "tools/mkobj/items.h"
#include "tools/mkobj/tokens.h"

namespace fixture {

using symbol_desc = objfmt::symbol_out;

// Header fields that `override` can set instead of their computed values.
enum override_field { NAMED_COUNT, LOCAL_COUNT, ITEMS_POS, NAMED_POS, LOCALS_POS, MODULE_LEN };
constexpr size_t OVERRIDE_FIELDS = 6;

struct module_desc {
    int line = 0; // of its `module` statement
    std::string name;
    uint16_t magic = 0x414A;
    std::optional<uint32_t> code_size, data_size;
    uint32_t bss_size = 0;
    uint16_t header_flags = 0;
    bool tables_first = false;
    std::array<std::optional<uint16_t>, OVERRIDE_FIELDS> overrides;
    std::vector<symbol_desc> named, locals;
    item_stream items;
};

// Starts a module from its `module NAME` statement.
module_desc begin_module(const statement& s);

// Applies one statement to the module; false when the statement is not one of a module's.
bool module_statement(const statement& s, module_desc& m);

// The module's bytes; throws when a computed header field does not fit its 16 bits and is not
// overridden.
std::vector<uint8_t> encode_module(const module_desc& m);

} // namespace fixture
