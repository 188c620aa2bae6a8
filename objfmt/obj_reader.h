// The shared reader of object modules. Every program that looks inside an object module
// (the linker, the librarian, the orderer, the symbol lister and the dump tool) reads it
// through these functions and nothing else.
//
// A module is a 36-byte header followed by three parts at positions the header gives in
// 4-byte units from the module's first byte: the loader item stream, the named symbol table
// and the local symbol table (which directly follows the named one). The header, symbol
// records and literal operands are little-endian; numbers inside debug items big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/files.h"
#include "objfmt/item_table.h"

namespace objfmt {

using stream = host::in_file;

constexpr uint16_t MAGIC_SMALL_CODE = 0x414A;
constexpr uint16_t MAGIC_LARGE_CODE = 0x020C;
constexpr uint16_t MAGIC_THIRD_KIND = 0xCF56;
constexpr uint16_t LIBRARY_MAGIC = 0x616A;
constexpr size_t MODULE_HEADER_SIZE = 36;

constexpr uint16_t HEADER_SHORT_CODE_REFS = 0x8000; // 16-bit PC-relative code references
constexpr uint16_t HEADER_SMALL_DATA = 0x4000;      // small data model

// Which module magics a caller accepts.
enum accepted_magic : unsigned {
    ACCEPT_SMALL = 1,
    ACCEPT_LARGE = 2,
    ACCEPT_THIRD = 4,
    ACCEPT_SMALL_LARGE = ACCEPT_SMALL | ACCEPT_LARGE,
    ACCEPT_ALL = ACCEPT_SMALL | ACCEPT_LARGE | ACCEPT_THIRD,
};

enum class condition { OK, NOT_OBJECT, END_OF_FILE, BAD_OPERAND };

struct module_header {
    uint16_t magic = 0;
    char module_name[8] = {}; // NUL-padded; may fill all 8 bytes without a NUL
    uint32_t code_size = 0;
    uint32_t data_size = 0;
    uint32_t bss_size = 0;
    uint16_t named_count = 0;
    uint16_t local_count = 0;
    uint16_t items_pos = 0;
    uint16_t named_pos = 0;
    uint16_t locals_pos = 0;
    uint16_t module_len = 0;
    uint16_t header_flags = 0;
};

// The module name as text: at most 8 characters, up to the first NUL.
std::string module_name_text(const module_header& h);
bool magic_accepted(uint16_t magic, unsigned accepted);
void decode_module_header(const unsigned char bytes[MODULE_HEADER_SIZE], module_header& h);
void encode_module_header(const module_header& h, unsigned char bytes[MODULE_HEADER_SIZE]);

// What lies at a module position, in the order it is checked.
enum class header_found {
    MODULE,       // 36 bytes with an accepted magic
    SHORT,        // fewer than 36 bytes: the file ends inside the header
    DIRECTORY,    // a library directory block (magic 0x616A)
    NOT_ACCEPTED, // 36 bytes with a magic outside `accepted`
};

struct header_status {
    header_found found = header_found::SHORT;
    size_t bytes = 0; // bytes that arrived, at most 36
};

// Seeks to `module_pos` and reads the header. `h` holds every byte that arrived (the rest
// zero), whatever the outcome; `status`, when given, tells what was found. OK for an
// accepted module; NOT_OBJECT otherwise.
condition read_module_header(stream& in, uint64_t module_pos, unsigned accepted, module_header& h,
                             header_status* status = nullptr);

// Stream position of a part given in 4-byte units from the module start.
inline uint64_t part_pos(uint64_t module_pos, uint32_t units) {
    return module_pos + 4 * static_cast<uint64_t>(units);
}

// ---- symbol records ----

// On a code definition (kind 2): data kept with the code, such as read-only tables that
// elf2obj places there. The linker reaches it only where it lies, never through a jump-table
// slot, which would hand out the slot's jump instruction as the data. Modules from compilers
// of the old tool chain leave the bit clear.
constexpr uint8_t SF_CODE_DATA = 0x01;
constexpr uint8_t SF_DIRECTORY_DEF = 0x02; // kind-7 global entered in a library directory
constexpr uint8_t SF_CODE_COUNT = 0x04;    // a code_reloc_count word follows
constexpr uint8_t SF_GLOBAL = 0x08;
constexpr uint8_t SF_VALUE_HIGH = 0x10; // a value_high word follows
constexpr uint8_t SF_DATA_COUNT = 0x20; // a data_reloc_count word follows
constexpr uint8_t SF_ENTRY = 0x40;

// Symbol kinds (kind & 0x0F). The linker knows 1..9; 10..15 are names the lister prints.
enum symbol_kind : uint8_t {
    KIND_NONE = 0,
    KIND_AB = 1,
    KIND_PG = 2,
    KIND_DT = 3,
    KIND_OC = 4,
    KIND_RF = 5,
    KIND_OV = 6,
    KIND_UN = 7,
    KIND_WK = 8,
    KIND_BS = 9,
    KIND_GR = 10,
    KIND_PS = 11,
    KIND_SS = 12,
    KIND_MS = 13,
    KIND_CM = 14,
    KIND_CL = 15,
};

struct symbol_record {
    uint8_t kind = 0; // the whole kind byte as stored
    uint8_t symbol_flags = 0;
    uint16_t value_low = 0;
    uint16_t value_high = 0;
    uint16_t code_reloc_count = 0;
    uint16_t data_reloc_count = 0;
    std::string name;      // named table only
    bool name_cut = false; // the stored name was longer than the reader's limit

    // value_high * 65536 + value_low, or value_low alone when no value_high word was stored
    uint32_t value() const {
        return (symbol_flags & SF_VALUE_HIGH) ? (uint32_t(value_high) << 16) | value_low
                                              : value_low;
    }
};

// How names end. The linker ends a name only at its NUL; the dump tool and the lister also
// end it at (and consume) a byte of 0x80 or above.
enum class name_end { NUL_ONLY, NUL_OR_HIGH_BIT };

// The longest symbol name the linker takes; a writer whose modules are to be linked keeps
// its names within it.
constexpr size_t LINKED_NAME_LIMIT = 63;

struct name_rules {
    size_t limit = 255; // characters kept; further characters are consumed and dropped
    name_end end = name_end::NUL_ONLY;
};

// How a table's records are read, beyond their names.
struct table_rules {
    name_rules names;
    uint64_t end = UINT64_MAX;  // a record that runs past this stream position cuts the table
    bool keep_cut_name = false; // a record whose name alone the stream's end cut is kept as read
};

// Reads `count` records from the stream's position into `records`: each 4 fixed bytes, the
// optional words its flags announce (0x10, 0x04, 0x20 in that order) and, when `named`, the
// name. END_OF_FILE when the table is cut short (the stream ends, or a record runs past
// `rules.end`); the whole records read so far are kept.
condition read_symbol_table(stream& in, unsigned count, bool named,
                            std::vector<symbol_record>& records, const table_rules& rules = {});

struct symbol_tables {
    std::vector<symbol_record> named;
    std::vector<symbol_record> locals;
};

// Seeks to named_pos and reads named_count named records, then seeks to locals_pos and reads
// local_count records without names. END_OF_FILE when either table is cut short; the records
// read so far are kept.
condition load_symbol_tables(stream& in, uint64_t module_pos, const module_header& h,
                             symbol_tables& tables, name_rules rules = {});

// ---- loader items ----

struct loader_item {
    uint64_t item_pos = 0; // stream position of the item byte
    uint8_t code = 0;
    item_kind kind = item_kind::THEEND; // the row of `code` in the item table
    uint8_t nibble = 0;
    uint16_t number = 0; // the 12-bit number of classes 0x5..0xC
    int32_t value = 0;   // SMLINT, SMLNEG, MEDINT, LRGINT, HUGINT; LRGCODE/DATA/BSS offset
    uint8_t data[16] = {};
    uint8_t data_len = 0; // ABSDATA
    uint8_t segrel_byte = 0;
    uint8_t operands_follow = 0; // operand expressions the caller reads next
};

// Reads one item byte and the operand bytes that belong to the item itself (not its operand
// expressions, and not the operands of debug items). END_OF_FILE at the end of the stream or
// when the item's own operand bytes are cut.
condition read_item(stream& in, loader_item& item);

// A run of ABSDATA items decoded in one go from the bytes the stream has read ahead: the data
// bytes of each item that lies whole there go to `out`, as many whole items as it has room
// for, and the stream moves past them. Returns the bytes placed; 0 when the next item is not
// ABSDATA or is not whole in what was read ahead (read_item then takes it, and reports a
// cut one as read_item always does).
size_t read_literal_run(stream& in, std::span<uint8_t> out);

// The name of an item byte's row ("THEEND", "GBLSYM", "LRGCODE", ...; "?" when unassigned).
const char* item_name(uint8_t code);

// ---- operand expressions ----

enum class node_kind : uint8_t {
    OPERATOR,     // EXPR: `op`, one or two children follow
    LEAF,         // a value item: code, number or value
    LONG_CONTEXT, // LEXPR as an operand: one child follows
    BAD,          // a byte that cannot begin an operand expression
};

struct expr_node {
    node_kind kind = node_kind::LEAF;
    uint8_t code = 0;                   // the byte the node was read from
    item_kind item = item_kind::THEEND; // the row of `code` in the item table
    uint8_t op = 0;                     // OPERATOR: operator number 0..15
    uint8_t operands = 0;               // child expressions that follow the node
    uint16_t number = 0;
    int32_t value = 0;
    uint32_t depth = 0;    // 0 for the expression's root
    uint64_t pos = 0;      // stream position after the node's bytes (BAD: after the bad byte)
    bool has_word = false; // BAD read in dump mode: a class-0xF byte followed by a word
    uint16_t word = 0;     // that word, first byte as the high byte
    bool segrel = false;   // BAD read in dump mode: a SEGREL byte; `number` holds its flag
                           // byte and one child follows, shown as if it stood at depth 0
};

// An expression in prefix order, exactly as its bytes lie in the stream.
struct expression {
    std::vector<expr_node> nodes;
};

enum class expression_mode {
    STRICT, // a bad byte is a leaf of kind BAD; reading goes on with the parent's next operand
    DUMP,   // as STRICT, but a class-0xF byte other than DATASEG, CODESEG and LEXPR also
            // takes the next two bytes as a word, and a SEGREL byte takes its flag byte and
            // an operand expression, as the dump tool shows them
};

// Reads one complete operand expression. OK, BAD_OPERAND when any node is BAD (the whole
// expression has still been read, so the stream stays in step), or END_OF_FILE when the
// stream ends inside it.
condition read_expression(stream& in, expression& expr,
                          expression_mode mode = expression_mode::STRICT);

// Operator names as the dump tool prints them; "" for 0.
const char* operator_name(uint8_t op);

// Applies operator `op` in 32-bit two's complement. Returns false for the operators that are
// not arithmetic (0, HIGH, LOW). Defined results for every input:
//  - ADD, SUB, MUL, NEG wrap modulo 2^32;
//  - DIV truncates toward zero and MOD takes the sign of a; a zero divisor gives 0 for DIV
//    and a for MOD (so that a == (a DIV b) * b + (a MOD b) still holds); INT_MIN DIV -1 wraps
//    to INT_MIN and INT_MIN MOD -1 is 0;
//  - RSH and LSH count with the low 16 bits of b, unsigned; a count of 32 or more gives the
//    sign fill for RSH and 0 for LSH;
//  - SEG reverses the low 16 bits of a and sign-extends the result.
bool apply_operator(uint8_t op, int32_t a, int32_t b, int32_t& result);

// ---- debug items ----

struct type_string {
    std::string bytes; // modifiers and the base letter, as stored (up to the reader's limit)
    bool cut = false;  // the stored type was longer than the limit
    bool has_tag = false;
    uint16_t tag = 0; // after a ':' base letter
};

constexpr const char* TYPE_BASE_LETTERS = "cCiIlLfdv:";

struct struct_member {
    uint8_t member_kind = 0; // 2: bit field
    std::string name;
    bool name_cut = false;
    uint16_t offset = 0;
    uint8_t bit_pos = 0;
    uint8_t bit_width = 0;
    type_string type;
};

struct debug_item {
    item_kind kind = item_kind::THEEND; // a DBG_ row, or UNASSIGNED_LOW with no operands
    std::string name;
    bool name_cut = false;
    uint16_t number = 0;      // BLOCK k, STATIC/FILE_STATIC/GLOBAL symbol, STRUCT_DEF tag, line
    int16_t frame_offset = 0; // AUTO, ARG
    uint8_t reg = 0;          // REG, ARG_REG
    type_string type;
    uint16_t member_count = 0; // STRUCT_DEF
    uint16_t size = 0;         // STRUCT_DEF
    std::vector<struct_member> members;
    uint16_t date_high = 0, date_low = 0; // SOURCE_FILE
};

struct debug_rules {
    name_rules names{256, name_end::NUL_ONLY};
    size_t type_limit = 255; // type bytes kept; the rest is consumed
};

// Reads the operands of a debug item of `kind` (a kind without debug operands reads none).
// END_OF_FILE when the stream ends inside them; what was read is kept.
condition read_debug_item(stream& in, item_kind kind, debug_item& item, debug_rules rules = {});
condition read_type(stream& in, type_string& type, size_t limit = 255);

// Register names of DBG_REG and DBG_ARG_REG; nullptr above 15.
const char* register_name(unsigned reg);

// ---- primitives: false at the end of the stream ----

bool get_u8(stream& in, uint8_t& v);
bool get_u16_le(stream& in, uint16_t& v);
bool get_u16_be(stream& in, uint16_t& v);
bool get_u32_le(stream& in, uint32_t& v);
bool get_number12(stream& in, uint8_t item_byte, uint16_t& v);
// Reads a name up to and including its terminator; keeps at most rules.limit characters.
// Returns false when the stream ended before a terminator. `cut` tells that characters
// were dropped.
bool read_name(stream& in, std::string& name, name_rules rules, bool* cut = nullptr);

// ---- symbol kinds ----

// Two-letter code of a symbol kind ("ab", "pg", ...), for kind & 0x0F.
const char* kind_code(uint8_t kind);

} // namespace objfmt
