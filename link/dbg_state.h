// What romlink keeps while it writes the ".dbg" debugger symbol file (option -g). The file
// is 64-byte blocks, each opening with a little-endian 16-bit tag, then the structure table
// and, from the next multiple of 64, the name table:
//
//   block 0     35D2 struct_count struct_table_block name_count name_bytes ...  (written last)
//   block 1..   3C48 scope blocks, 3C47 symbol blocks, 3039 line blocks, as each fills up
//   64*n        structure table, 8 bytes per structure
//   64*m        name table: every name of the link, NUL-terminated, in name-number order
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/files.h"
#include "link/context.h"

namespace romlink {

constexpr size_t DBG_BLOCK_BYTES = 64;
constexpr int DBG_BLOCK_ENTRIES = 6;     // scope and symbol entries per block
constexpr size_t LINE_STREAM_BYTES = 54; // bytes 10..63 of a line block
constexpr size_t MAX_MODULE_STRUCTS = 512;

constexpr uint16_t HEADER_TAG = 0x35D2;
constexpr uint16_t SCOPE_TAG = 0x3C48;
constexpr uint16_t SYMBOL_TAG = 0x3C47;
constexpr uint16_t LINE_TAG = 0x3039;

using dbg_block = std::array<uint8_t, DBG_BLOCK_BYTES>;
using dbg_entry = std::array<uint16_t, 5>; // a scope or symbol entry: five 16-bit words

// A scope or symbol block being filled.
struct entry_block {
    dbg_block bytes{};
    int count = 0;
    uint16_t written = 0; // blocks of this kind written so far
};

struct struct_record;

struct struct_member {
    uint16_t name = 0;
    uint16_t type = 0;
    bool bit_field = false;
    uint16_t offset = 0;
    uint8_t bit_pos = 0, bit_width = 0;
    struct_record* of_type = nullptr; // the structure its type names, if any
};

struct struct_record {
    uint16_t name = 0;
    uint16_t size = 0;
    uint16_t number = 0; // 0 until the structure is resolved
    uint8_t bucket = 0;  // of 127, fixed when numbered: a later definition does not move it
    std::vector<struct_member*> members;
    std::vector<struct_member*> referrers; // members of any structure whose type is this one
};

// Structures of the whole link and the numbering of the current module's tags.
struct struct_tables {
    std::deque<struct_record> records; // never shrinks: members may point at any record
    std::deque<struct_member> members;
    std::vector<struct_record*> module_structs; // this module's tag k is element k - 1
    std::vector<struct_record*> numbered;       // structure n is element n - 1
    // Numbered structures by name, size, member count and member hash, in number order (a
    // search takes the newest first): every structure a new one can equal shares all four.
    std::unordered_map<uint64_t, std::vector<struct_record*>> by_layout;
    std::unordered_map<uint16_t, struct_record*> first_by_name; // lowest number per tag name
};

struct line_state {
    dbg_block block{};
    bool open = false; // a line block is open: NLINE records lines
    size_t fill = 0;   // bytes of the line stream in use
    uint16_t written = 0;
    uint16_t cur_file = 0; // name number of the current source file
    uint16_t date_high = 0, date_low = 0;
    uint16_t last_block_file = 0; // source file of the line block opened last
    int32_t cur_line = 0;
    int32_t last_line_address = 0;
    uint16_t source_block_index = 0; // the line block opened at the last source-line item
    int32_t source_block_start = 0;
};

struct dbg_state {
    ~dbg_state(); // an unfinished file (a fatal error) leaves only what was there before
    std::string name, temp_name;
    host::out_file file;
    bool finished = false;
    uint32_t blocks = 0; // blocks written, block 0 included
    entry_block scopes, symbols;
    bool scope_pending = false;
    dbg_entry pending_scope{};
    uint32_t symbol_count = 0; // symbol entries appended so far
    line_state lines;
    struct_tables structs;
};

} // namespace romlink
