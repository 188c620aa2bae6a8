// The writer that pairs with obj_reader: lays out a well-formed object module from a plain
// description (header fields, named and local symbol records, the loader item bytes), and the
// small encoders that put items and expressions into an item stream. Every program that
// writes object modules goes through it.
//
//   header (36 bytes) | item stream | named table | local table      (items first, default)
//   header (36 bytes) | named table | local table | item stream      (tables first)
//
// Each part starts on a multiple of 4 bytes from the module start (zero padding), and the
// module length covers the whole, padded to 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "objfmt/obj_reader.h"

namespace objfmt {

// One symbol record to write. The optional words are written exactly when `flags` announce
// them (SF_VALUE_HIGH, SF_CODE_COUNT, SF_DATA_COUNT); the name only in the named table.
struct symbol_out {
    uint8_t kind = 0;
    uint8_t flags = 0;
    uint32_t value = 0;
    uint16_t code_count = 0;
    uint16_t data_count = 0;
    std::string name;
};

struct module_out {
    uint16_t magic = MAGIC_SMALL_CODE;
    std::string name; // at most 8 bytes are stored
    uint32_t code_size = 0;
    uint32_t data_size = 0;
    uint32_t bss_size = 0;
    uint16_t header_flags = 0;
    bool tables_first = false;
    std::vector<symbol_out> named, locals;
    std::vector<uint8_t> items; // the item stream, THEEND included
};

// A module's bytes with the header left zero, and where its parts lie (byte offsets from the
// module start) before they are cut to the header's 16-bit fields.
struct module_layout {
    std::vector<uint8_t> bytes;
    size_t items_pos = 0, named_pos = 0, locals_pos = 0; // multiples of 4
};

module_layout lay_out_module(const module_out& m);

// The header for a laid-out module. Counts and positions are cut to 16 bits as they are:
// callers that may exceed them check with module_fits first.
module_header header_for(const module_out& m, const module_layout& l);

// Empty when every count and position fits its 16-bit header field; otherwise what does not
// ("module length 262144 bytes is over 262140").
std::string module_fits(const module_out& m, const module_layout& l);

// The whole module into `bytes`; false, with `why` saying what does not fit, when a count or
// position would exceed its header field (nothing is laid into `bytes` then).
bool write_module(const module_out& m, std::vector<uint8_t>& bytes, std::string& why);

// ---- encoders for the item stream ----

void put_symbol_record(std::vector<uint8_t>& out, const symbol_out& s, bool named);

// An item that is its byte alone, or whose operand expressions follow (THEEND, USEDATA, LEXPR,
// BEXPR, WREL, BREL, ...): the byte of its row in the item table.
inline void put_item(std::vector<uint8_t>& out, item_kind kind) {
    out.push_back(item_byte(kind));
}

// An item whose class carries a 12-bit number: class byte | low nibble, then the high byte.
void put_number12(std::vector<uint8_t>& out, uint8_t item_class_byte, uint32_t n);
// The same two bytes written over ones already in place (a number assigned later).
void set_number12(uint8_t* at, uint8_t item_class_byte, uint32_t n);

// The shortest literal value item that holds n (SMLINT, SMLNEG, MEDINT, LRGINT, HUGINT);
// returns the bytes it places when it stands at top level (2, or 4 for HUGINT).
uint8_t put_int(std::vector<uint8_t>& out, int64_t n);

inline void put_lclsym(std::vector<uint8_t>& out, uint32_t n) {
    put_number12(out, item_byte(item_kind::LCLSYM), n);
}
inline void put_gblsym(std::vector<uint8_t>& out, uint32_t n) {
    put_number12(out, item_byte(item_kind::GBLSYM), n);
}
// An EXPR operator byte; its operand expressions follow it.
inline void put_operator(std::vector<uint8_t>& out, expr_operator op) {
    out.push_back(uint8_t(item_byte(item_kind::EXPR) + static_cast<uint8_t>(op)));
}
// SEGREL: the flag byte says which field of the opcode word `back` bytes before is rewritten;
// its operand expression follows.
inline void put_segrel(std::vector<uint8_t>& out, bool destination, uint8_t back) {
    put_item(out, item_kind::SEGREL);
    out.push_back(uint8_t((destination ? 0x80 : 0) | (back & 0x7F)));
}

// Literal bytes as ABSDATA items of at most 16 bytes each.
void put_absdata(std::vector<uint8_t>& out, const uint8_t* data, size_t n);
// Zero bytes as SPACE items of at most 4096 bytes each.
void put_space(std::vector<uint8_t>& out, size_t n);

} // namespace objfmt
