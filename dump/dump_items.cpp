// One line per loader item: the place, the item's position in the file, the place's location
// counter, then the item's own text.
#include "dump/dump_context.h"
#include "dump/dump_text.h"
#include "host/print.h"

namespace dump {

namespace {

using namespace objfmt;

void append_prefix(dump_context& ctx, uint64_t item_pos, std::string& line) {
    switch (ctx.place) {
    case place_kind::CODE: line += "Code"; break;
    case place_kind::DATA: line += "Data"; break;
    case place_kind::COMMON: line += host::format("C%3d", ctx.common_number); break;
    }
    line += host::format(" (%04x) (%04x): ", static_cast<unsigned>(item_pos & 0xFFFF),
                         ctx.counter());
}

// Bytes a value item standing at top level produces.
uint16_t value_item_size(uint8_t code) { return code == HUGINT ? 4 : 2; }

bool is_top_level_value(uint8_t code) {
    switch (code >> 4) {
    case CLASS_EXPR:
    case CLASS_SMLINT:
    case CLASS_SMLNEG:
    case CLASS_MEDINT:
    case CLASS_LCLSYM:
    case CLASS_GBLSYM:
    case CLASS_CODEREF:
    case CLASS_DATAREF:
    case CLASS_BSSREF: return true;
    default:
        return code == LRGINT || code == LRGCODE || code == LRGDATA || code == LRGBSS ||
               code == HUGINT || code == DATASEG || code == CODESEG;
    }
}

// Items that introduce one operand expression: their text and their size.
struct operand_item {
    const char* text;
    uint16_t size;
};

bool operand_item_for(uint8_t code, operand_item& o) {
    switch (code) {
    case BEXPR: o = {"Byte ", 1}; return true;
    case BREL: o = {"BREL ", 1}; return true;
    case WREL: o = {"WREL ", 2}; return true;
    case LEXPR: o = {"Long ", 4}; return true;
    case STARTAD: o = {"Start address ", 0}; return true;
    default: return false;
    }
}

void switch_place(dump_context& ctx, place_kind to, unsigned common = 0) {
    ctx.place = to;
    ctx.common_number = common;
    if (to == place_kind::COMMON) ctx.common_counter = 0;
}

} // namespace

item_result dump_item(dump_context& ctx, std::string& line) {
    constexpr item_result NEXT = item_result::NEXT, CUT = item_result::CUT;
    const uint64_t pos = ctx.in.tell();
    int first = ctx.in.get();
    if (first < 0) return CUT;
    const uint8_t code = static_cast<uint8_t>(first);
    append_prefix(ctx, pos, line);

    if (is_top_level_value(code)) {
        ctx.in.seek(pos); // the item is itself the expression's first byte
        if (!append_expression(ctx, line)) return CUT;
        ctx.counter() += value_item_size(code);
        return NEXT;
    }
    operand_item o;
    if (operand_item_for(code, o)) {
        line += o.text;
        if (!append_expression(ctx, line)) return CUT;
        ctx.counter() += o.size;
        return NEXT;
    }
    if (is_debug_code(code)) return append_debug_item(ctx, code, line) ? NEXT : CUT;

    ctx.in.seek(pos);
    loader_item item;
    if (read_item(ctx.in, item) != condition::OK) return CUT;
    switch (item.item_class) {
    case CLASS_ABSDATA:
        line += host::format("Data(%2d) ", item.data_len);
        for (unsigned i = 0; i < item.data_len; ++i) line += host::format(" %02x", item.data[i]);
        ctx.counter() += item.data_len;
        return NEXT;
    case CLASS_SPACE:
        line += host::format("DS %d", item.number + 1);
        ctx.counter() += static_cast<uint16_t>(item.number + 1);
        return NEXT;
    case CLASS_USECOMN:
        line += host::format("Use Common #%d, %s", item.number, ctx.global_name(item.number));
        switch_place(ctx, place_kind::COMMON, item.number);
        return NEXT;
    case CLASS_SEGREL:
        line += host::format("SEGREL (%s, %d) ", (item.segrel_byte & 0x80) ? "dst" : "src",
                             item.segrel_byte & 0x7F);
        if (!append_expression(ctx, line)) return CUT;
        ctx.counter() += 2;
        return NEXT;
    default: break;
    }
    switch (code) {
    case USECODE: line += "Use Code"; switch_place(ctx, place_kind::CODE); return NEXT;
    case USEDATA: line += "Use Data"; switch_place(ctx, place_kind::DATA); return NEXT;
    case INTJSR: line += "Local Machine call"; ctx.counter() += 1; return NEXT;
    case NLINE: line += "New line"; return NEXT;
    case THEEND: line += "TheEnd"; return item_result::LAST;
    default: line += host::format("Unknown loader item '%02x'", code); return NEXT;
    }
}

} // namespace dump
