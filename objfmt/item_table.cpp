#include "objfmt/item_table.h"

#include <array>

namespace objfmt {

namespace {

using k = item_kind;
using f = operand_form;
constexpr uint8_t BY_OPERAND = PLACED_BY_OPERAND;

// kind, name, first, last, operand form, placed, expression, value, linked
constexpr item_row ROWS[] = {
    {k::THEEND, "THEEND", 0x00, 0x00, f::NONE, 0, false, false, true},
    {k::DBG_BLOCK, "DBG_BLOCK", 0x01, 0x01, f::DEBUG, 0, false, false, true},
    {k::DBG_AUTO, "DBG_AUTO", 0x02, 0x02, f::DEBUG, 0, false, false, true},
    {k::DBG_ARG, "DBG_ARG", 0x03, 0x03, f::DEBUG, 0, false, false, true},
    {k::DBG_REG, "DBG_REG", 0x04, 0x04, f::DEBUG, 0, false, false, true},
    {k::DBG_ARG_REG, "DBG_ARG_REG", 0x05, 0x05, f::DEBUG, 0, false, false, true},
    {k::DBG_STATIC, "DBG_STATIC", 0x06, 0x06, f::DEBUG, 0, false, false, true},
    {k::DBG_FILE_STATIC, "DBG_FILE_STATIC", 0x07, 0x07, f::DEBUG, 0, false, false, true},
    {k::DBG_GLOBAL, "DBG_GLOBAL", 0x08, 0x08, f::DEBUG, 0, false, false, true},
    {k::DBG_TYPEDEF, "DBG_TYPEDEF", 0x09, 0x09, f::DEBUG, 0, false, false, true},
    {k::DBG_STRUCT_TAG, "DBG_STRUCT_TAG", 0x0A, 0x0A, f::DEBUG, 0, false, false, true},
    {k::DBG_STRUCT_DEF, "DBG_STRUCT_DEF", 0x0B, 0x0B, f::DEBUG, 0, false, false, true},
    {k::DBG_SOURCE_FILE, "DBG_SOURCE_FILE", 0x0C, 0x0C, f::DEBUG, 0, false, false, true},
    {k::DBG_SOURCE_LINE, "DBG_SOURCE_LINE", 0x0D, 0x0D, f::DEBUG, 0, false, false, true},
    {k::UNASSIGNED_LOW, "?", 0x0E, 0x0F, f::NONE, 0, false, false, true}, // ignored
    {k::ABSDATA, "ABSDATA", 0x10, 0x1F, f::LITERAL, BY_OPERAND, false, false, true},
    {k::EXPR, "EXPR", 0x20, 0x2F, f::NIBBLE, 2, true, true, true},
    {k::SMLINT, "SMLINT", 0x30, 0x3F, f::NIBBLE, 2, false, true, true},
    {k::SMLNEG, "SMLNEG", 0x40, 0x4F, f::NIBBLE, 2, false, true, true},
    {k::MEDINT, "MEDINT", 0x50, 0x5F, f::NUMBER12, 2, false, true, true},
    {k::LCLSYM, "LCLSYM", 0x60, 0x6F, f::NUMBER12, 2, false, true, true},
    {k::GBLSYM, "GBLSYM", 0x70, 0x7F, f::NUMBER12, 2, false, true, true},
    {k::SPACE, "SPACE", 0x80, 0x8F, f::NUMBER12, BY_OPERAND, false, false, true},
    {k::USECOMN, "USECOMN", 0x90, 0x9F, f::NUMBER12, 0, false, false, false},
    {k::CODEREF, "CODEREF", 0xA0, 0xAF, f::NUMBER12, 2, false, true, true},
    {k::DATAREF, "DATAREF", 0xB0, 0xBF, f::NUMBER12, 2, false, true, true},
    {k::BSSREF, "BSSREF", 0xC0, 0xCF, f::NUMBER12, 2, false, true, true},
    {k::SEGREL, "SEGREL", 0xD0, 0xDF, f::FLAG, 2, true, false, true},
    {k::UNASSIGNED_CLASS, "?", 0xE0, 0xEF, f::NONE, 0, false, false, false},
    // The dump tool counts DATASEG and CODESEG as words and INTJSR as a byte; the linker
    // refuses all three, so they place nothing in an image.
    {k::DATASEG, "DATASEG", 0xF0, 0xF0, f::NONE, 2, false, false, false},
    {k::BEXPR, "BEXPR", 0xF1, 0xF1, f::NONE, 1, true, false, true},
    {k::BREL, "BREL", 0xF2, 0xF2, f::NONE, 1, true, false, true},
    {k::LRGINT, "LRGINT", 0xF3, 0xF3, f::U16, 2, false, true, true},
    {k::USECODE, "USECODE", 0xF4, 0xF4, f::NONE, 0, false, false, true},
    {k::USEDATA, "USEDATA", 0xF5, 0xF5, f::NONE, 0, false, false, true},
    {k::STARTAD, "STARTAD", 0xF6, 0xF6, f::NONE, 0, true, false, true},
    {k::LRGCODE, "LRGCODE", 0xF7, 0xF7, f::U16, 2, false, true, true},
    {k::LRGDATA, "LRGDATA", 0xF8, 0xF8, f::U16, 2, false, true, true},
    {k::INTJSR, "INTJSR", 0xF9, 0xF9, f::NONE, 1, false, false, false},
    {k::WREL, "WREL", 0xFA, 0xFA, f::NONE, 2, true, false, true},
    {k::LRGBSS, "LRGBSS", 0xFB, 0xFB, f::U16, 2, false, true, true},
    {k::HUGINT, "HUGINT", 0xFC, 0xFC, f::U32, 4, false, true, true},
    {k::LEXPR, "LEXPR", 0xFD, 0xFD, f::NONE, 4, true, true, true},
    {k::CODESEG, "CODESEG", 0xFE, 0xFE, f::NONE, 2, false, false, false},
    {k::NLINE, "NLINE", 0xFF, 0xFF, f::NONE, 0, false, false, true},
};

// The rows stand in the order of item_kind, so a kind is its row's index.
constexpr bool rows_in_kind_order() {
    for (size_t r = 0; r < std::size(ROWS); ++r)
        if (static_cast<size_t>(ROWS[r].kind) != r) return false;
    return true;
}
static_assert(rows_in_kind_order());

// Row index of each item byte.
constexpr std::array<uint8_t, 256> index_rows() {
    std::array<uint8_t, 256> index{};
    for (size_t r = 0; r < std::size(ROWS); ++r)
        for (unsigned b = ROWS[r].first; b <= ROWS[r].last; ++b)
            index[b] = static_cast<uint8_t>(r);
    return index;
}

constexpr std::array<uint8_t, 256> ROW_OF_BYTE = index_rows();

using o = debug_operand;

// The debug kinds, in item_kind order from DBG_BLOCK.
constexpr debug_layout DEBUG_LAYOUTS[] = {
    {k::DBG_BLOCK, {o::NUMBER}, 1},
    {k::DBG_AUTO, {o::NAME, o::FRAME, o::TYPE}, 3},
    {k::DBG_ARG, {o::NAME, o::FRAME, o::TYPE}, 3},
    {k::DBG_REG, {o::NAME, o::REG, o::TYPE}, 3},
    {k::DBG_ARG_REG, {o::NAME, o::REG, o::TYPE}, 3},
    {k::DBG_STATIC, {o::NAME, o::SYMBOL, o::TYPE}, 3},
    {k::DBG_FILE_STATIC, {o::NAME, o::SYMBOL, o::TYPE}, 3},
    {k::DBG_GLOBAL, {o::SYMBOL, o::TYPE}, 2},
    {k::DBG_TYPEDEF, {o::NAME, o::TYPE}, 2},
    {k::DBG_STRUCT_TAG, {o::NAME}, 1},
    {k::DBG_STRUCT_DEF, {o::STRUCT}, 1},
    {k::DBG_SOURCE_FILE, {o::NAME, o::DATE}, 2},
    {k::DBG_SOURCE_LINE, {o::NUMBER}, 1},
};

// Each debug row of the item table has its layout at its distance from DBG_BLOCK.
constexpr bool layouts_in_kind_order() {
    size_t debug_rows = 0;
    for (const item_row& row : ROWS) {
        if (row.form != operand_form::DEBUG) continue;
        const size_t at = size_t(row.kind) - size_t(k::DBG_BLOCK);
        if (at >= std::size(DEBUG_LAYOUTS) || DEBUG_LAYOUTS[at].kind != row.kind) return false;
        ++debug_rows;
    }
    return debug_rows == std::size(DEBUG_LAYOUTS);
}
static_assert(layouts_in_kind_order());

constexpr debug_layout NO_DEBUG_OPERANDS = {k::THEEND, {}, 0};

} // namespace

const debug_layout& debug_layout_of(item_kind kind) {
    if (item_row_for(kind).form != operand_form::DEBUG) return NO_DEBUG_OPERANDS;
    return DEBUG_LAYOUTS[size_t(kind) - size_t(item_kind::DBG_BLOCK)];
}

std::span<const item_row> item_table() {
    return ROWS;
}

const item_row& item_row_of(uint8_t byte) {
    return ROWS[ROW_OF_BYTE[byte]];
}

const item_row& item_row_for(item_kind kind) {
    return ROWS[static_cast<size_t>(kind)];
}

} // namespace objfmt
