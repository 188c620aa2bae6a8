// The loader-item vocabulary: one row for every item byte 0x00..0xFF. The reader, the dump
// tool, the linker's second pass and the fixture tool all classify items through this table,
// and their switches over `item_kind` carry no default, so a kind one of them forgets is a
// compile-time warning rather than a silent fall-through.
//
//   byte(s)    name     operand bytes         placed  expressions
//   0x00       THEEND   -                     0       -
//   0x1n       ABSDATA  n+1 literal bytes     n+1     -
//   0x2n       EXPR     -                     2       one, or two when n < 11
//   0x7n       GBLSYM   12-bit number         2       -
//   0xF3       LRGINT   u16 LE                2       -
//   0xFD       LEXPR    -                     4       one
#pragma once

#include <cstdint>
#include <span>

namespace objfmt {

// How far the 12-bit number of GBLSYM, LCLSYM, SPACE and their kin reaches: 4096 values.
constexpr uint32_t NUMBER12_REACH = 4096;

enum class item_kind : uint8_t {
    THEEND,
    DBG_BLOCK,
    DBG_AUTO,
    DBG_ARG,
    DBG_REG,
    DBG_ARG_REG,
    DBG_STATIC,
    DBG_FILE_STATIC,
    DBG_GLOBAL,
    DBG_TYPEDEF,
    DBG_STRUCT_TAG,
    DBG_STRUCT_DEF,
    DBG_SOURCE_FILE,
    DBG_SOURCE_LINE,
    UNASSIGNED_LOW, // 0x0E, 0x0F
    ABSDATA,
    EXPR,
    SMLINT,
    SMLNEG,
    MEDINT,
    LCLSYM,
    GBLSYM,
    SPACE,
    USECOMN,
    CODEREF,
    DATAREF,
    BSSREF,
    SEGREL,
    UNASSIGNED_CLASS, // 0xE0..0xEF
    DATASEG,
    BEXPR,
    BREL,
    LRGINT,
    USECODE,
    USEDATA,
    STARTAD,
    LRGCODE,
    LRGDATA,
    INTJSR,
    WREL,
    LRGBSS,
    HUGINT,
    LEXPR,
    CODESEG,
    NLINE,
};

// The bytes that belong to the item itself, after the item byte.
enum class operand_form : uint8_t {
    NONE,     // the item byte alone
    NIBBLE,   // the low nibble is the operand: a small value or an operator
    LITERAL,  // nibble + 1 literal bytes (ABSDATA)
    NUMBER12, // one byte b: the number 16 * b + nibble
    U16,      // a little-endian word
    U32,      // a little-endian long
    FLAG,     // one flag byte (SEGREL)
    DEBUG,    // debug operands, read with read_debug_item
};

// `placed` for the items whose count comes from their operand: ABSDATA's n + 1 and
// SPACE's number + 1.
constexpr uint8_t PLACED_BY_OPERAND = 0xFF;

struct item_row {
    item_kind kind;
    const char* name; // as the dump tool and the fixture tool name it; "?" when unassigned
    uint8_t first;    // the row's item bytes: first..last (a class spans 16)
    uint8_t last;
    operand_form form;
    uint8_t placed;  // location bytes the item advances at top level, as the dump counts
    bool expression; // operand expressions follow it (EXPR: by its operator)
    bool value;      // may begin an operand expression as a value (LEXPR: long context)
    bool linked;     // the linker accepts it at top level
};

// Every row, in item byte order.
std::span<const item_row> item_table();

// The row of an item byte.
const item_row& item_row_of(uint8_t byte);

// The row of a kind, and the byte a writer puts for it (a class's byte with nibble 0).
const item_row& item_row_for(item_kind kind);
inline uint8_t item_byte(item_kind kind) {
    return item_row_for(kind).first;
}

// ---- debug items: their operands, in the order they follow the item byte ----
//
//   DBG_AUTO count -4 i   ->   02  'c' 'o' 'u' 'n' 't' 00  FF FC  'i'
//                                name                      frame  type

enum class debug_operand : uint8_t {
    NUMBER, // u16 BE: a block's end (a local symbol, or 0xFFFF for file scope) or a line
    SYMBOL, // u16 BE: the symbol the item describes
    NAME,   // NUL-terminated
    FRAME,  // i16 BE: a frame offset
    REG,    // one byte: a register number
    TYPE,   // modifier bytes, a base letter and after ':' a u16 BE tag
    STRUCT, // u16 BE tag, member count and size, then the members
    DATE,   // u32 BE: a source file's date
};

struct debug_layout {
    item_kind kind;
    debug_operand operands[3];
    uint8_t count;
};

// The operands of a debug item of `kind`; none for a kind that is not a debug item.
const debug_layout& debug_layout_of(item_kind kind);

// ---- expression operators (the low nibble of EXPR) ----

enum class expr_operator : uint8_t {
    NONE, // not an operator: reads two operands, evaluates to nothing
    ADD,
    SUB,
    MUL,
    DIV,
    MOD,
    AND,
    OR,
    XOR,
    RSH,
    LSH,
    NOT,
    NEG,
    HIGH,
    LOW,
    SEG,
};

// Operators below NOT take two operand expressions, the rest one.
inline int operand_count(uint8_t op) {
    return op < static_cast<uint8_t>(expr_operator::NOT) ? 2 : 1;
}

} // namespace objfmt
