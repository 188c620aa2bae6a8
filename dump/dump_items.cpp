// One line per loader item: the place, the item's position in the file, the place's location
// counter, then the item's own text.
#include "dump/dump_context.h"
#include "dump/dump_text.h"
#include "host/print.h"

namespace dump {

namespace {

using namespace objfmt;

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// "(%04x)", written out: every line has two.
void append_hex4(unsigned v, std::string& line) {
    const char cell[6] = {'(',
                          HEX_DIGITS[(v >> 12) & 0x0F],
                          HEX_DIGITS[(v >> 8) & 0x0F],
                          HEX_DIGITS[(v >> 4) & 0x0F],
                          HEX_DIGITS[v & 0x0F],
                          ')'};
    line.append(cell, sizeof cell);
}

void append_prefix(dump_context& ctx, uint64_t item_pos, std::string& line) {
    switch (ctx.place) {
    case place_kind::CODE: line += "Code"; break;
    case place_kind::DATA: line += "Data"; break;
    case place_kind::COMMON: line += host::format("C%3d", ctx.common_number); break;
    }
    line += ' ';
    append_hex4(static_cast<unsigned>(item_pos & 0xFFFF), line);
    line += ' ';
    append_hex4(ctx.counter(), line);
    line += ": ";
}

// " 4e" for each byte: the bulk of a dump of code, so no formatter is called for it.
void append_data_bytes(const loader_item& item, std::string& line) {
    for (unsigned i = 0; i < item.data_len; ++i) {
        const char cell[3] = {' ', HEX_DIGITS[item.data[i] >> 4], HEX_DIGITS[item.data[i] & 0x0F]};
        line.append(cell, sizeof cell);
    }
}

void switch_place(dump_context& ctx, place_kind to, unsigned common = 0) {
    ctx.place = to;
    ctx.common_number = common;
    if (to == place_kind::COMMON) ctx.common_counter = 0;
}

// The counter's advance for an item at top level.
uint16_t placed_by(const item_row& row, const loader_item& item) {
    if (row.placed != PLACED_BY_OPERAND) return row.placed;
    return static_cast<uint16_t>(row.kind == item_kind::SPACE ? item.number + 1 : item.data_len);
}

} // namespace

item_result dump_item(dump_context& ctx, std::string& line) {
    constexpr item_result NEXT = item_result::NEXT, CUT = item_result::CUT;
    const uint64_t pos = ctx.in.tell();
    loader_item item;
    const bool whole = read_item(ctx.in, item) == condition::OK;
    if (!whole && ctx.in.tell() == pos) return CUT; // not even the item byte
    const item_row& row = item_row_of(item.code);
    append_prefix(ctx, pos, line);

    // The location advances once the item's text is complete.
    auto shown = [&] {
        ctx.counter() += placed_by(row, item);
        return NEXT;
    };
    // An item shown as an expression at depth 0: either the item is the expression's first
    // byte, or `text` introduces the operand expressions that follow the item.
    auto as_expression = [&](const char* text, bool item_is_first) {
        line += text;
        if (item_is_first) {
            ctx.in.seek(pos);
            return append_expression(ctx, line) ? shown() : CUT;
        }
        for (uint8_t k = 0; k < item.operands_follow; ++k)
            if (!append_expression(ctx, line)) return CUT;
        return shown();
    };
    switch (row.kind) {
    case item_kind::EXPR:
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LCLSYM:
    case item_kind::GBLSYM:
    case item_kind::CODEREF:
    case item_kind::DATAREF:
    case item_kind::BSSREF:
    case item_kind::LRGINT:
    case item_kind::LRGCODE:
    case item_kind::LRGDATA:
    case item_kind::LRGBSS:
    case item_kind::HUGINT:
    case item_kind::DATASEG:
    case item_kind::CODESEG: return as_expression("", true);
    case item_kind::BEXPR: return as_expression("Byte ", false);
    case item_kind::BREL: return as_expression("BREL ", false);
    case item_kind::WREL: return as_expression("WREL ", false);
    case item_kind::LEXPR: return as_expression("Long ", false);
    case item_kind::STARTAD: return as_expression("Start address ", false);
    case item_kind::DBG_BLOCK:
    case item_kind::DBG_AUTO:
    case item_kind::DBG_ARG:
    case item_kind::DBG_REG:
    case item_kind::DBG_ARG_REG:
    case item_kind::DBG_STATIC:
    case item_kind::DBG_FILE_STATIC:
    case item_kind::DBG_GLOBAL:
    case item_kind::DBG_TYPEDEF:
    case item_kind::DBG_STRUCT_TAG:
    case item_kind::DBG_STRUCT_DEF:
    case item_kind::DBG_SOURCE_FILE:
    case item_kind::DBG_SOURCE_LINE: return append_debug_item(ctx, item.kind, line) ? NEXT : CUT;
    case item_kind::THEEND: line += "TheEnd"; return item_result::LAST;
    case item_kind::ABSDATA:
        if (!whole) return CUT;
        line += host::format("Data(%2d) ", item.data_len);
        append_data_bytes(item, line);
        return shown();
    case item_kind::SPACE:
        if (!whole) return CUT;
        line += host::format("DS %d", item.number + 1);
        return shown();
    case item_kind::USECOMN:
        if (!whole) return CUT;
        line += host::format("Use Common #%d, %s", item.number, ctx.global_name(item.number));
        switch_place(ctx, place_kind::COMMON, item.number);
        return NEXT;
    case item_kind::SEGREL:
        if (!whole) return CUT;
        line += host::format("SEGREL (%s, %d) ", (item.segrel_byte & 0x80) ? "dst" : "src",
                             item.segrel_byte & 0x7F);
        return as_expression("", false);
    case item_kind::USECODE:
        line += "Use Code";
        switch_place(ctx, place_kind::CODE);
        return NEXT;
    case item_kind::USEDATA:
        line += "Use Data";
        switch_place(ctx, place_kind::DATA);
        return NEXT;
    case item_kind::INTJSR: line += "Local Machine call"; return shown();
    case item_kind::NLINE: line += "New line"; return NEXT;
    case item_kind::UNASSIGNED_LOW:
    case item_kind::UNASSIGNED_CLASS:
        line += host::format("Unknown loader item '%02x'", item.code);
        return NEXT;
    }
    return NEXT;
}

} // namespace dump
