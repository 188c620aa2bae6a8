#include "link/debug_file.h"

#include <new>
#include <utility>

#include "link/dbg_blocks.h"
#include "link/dbg_lines.h"
#include "link/dbg_state.h"
#include "link/dbg_structs.h"
#include "link/dbg_tables.h"
#include "link/diagnostics.h"
#include "link/pass2.h"
#include "link/symbol_table.h"

namespace romlink {
namespace {

constexpr uint16_t FILE_SCOPE = 0xFFFF;

// The second location word of a variable that has no address: where it lives instead.
constexpr uint16_t LOCATION_AUTO = 0xFFFE;
constexpr uint16_t LOCATION_REGISTER = 0xFFFD;
constexpr uint16_t LOCATION_ARGUMENT = 0xFFFC;
constexpr uint16_t LOCATION_ARGUMENT_REGISTER = 0xFFFB;
constexpr uint16_t LOCATION_TYPEDEF = 0xFFFA;

// Checks that hold with or without -g: the item must be readable as the file has it.
void check_item(context& ctx, const loaded_module& m, const objfmt::debug_item& item) {
    // Names are read into 256-character buffers.
    bool cut = item.name_cut;
    for (const auto& member : item.members)
        cut = cut || member.name_cut;
    if (cut) fatal(ctx, "Symbol name too long.");
    // A global's type may only be given for a global symbol.
    if (item.kind == objfmt::item_kind::DBG_GLOBAL) {
        const auto& named = m.entry->named;
        if (item.number >= named.size() || !(named[item.number].hunk_word & HUNK_WORD_ENTRY))
            fatal(ctx, "Bad symbol typing info. %d", item.number);
    }
}

// The type's number in the name table; the type strings the file holds are at most 63 bytes.
uint16_t type_number(context& ctx, const objfmt::type_string& type) {
    if (type.cut || type.bytes.size() > DEBUG_TYPE_LIMIT)
        fatal(ctx, "Type string longer than %zu characters.", DEBUG_TYPE_LIMIT);
    return name_number(ctx, type.bytes);
}

uint16_t struct_number(context& ctx, const objfmt::type_string& type) {
    return type.has_tag ? resolve_struct(ctx, type.tag) : 0;
}

// A scope entry is completed and written when the next block item or the end comes.
void complete_scope(context& ctx) {
    dbg_state& d = *ctx.dbg;
    if (!d.scope_pending) return;
    d.pending_scope[4] = static_cast<uint16_t>(d.symbol_count);
    append_scope(ctx, d.pending_scope);
    d.scope_pending = false;
}

void block_item(context& ctx, const loaded_module& m, uint16_t k) {
    dbg_state& d = *ctx.dbg;
    complete_scope(ctx);
    const line_state& l = d.lines;
    if (k == FILE_SCOPE) {
        stop_lines(ctx);
        d.pending_scope = {l.cur_file, 0, 0, 0, 0};
    } else {
        // Block addresses count from the line block of the last source-line item.
        const uint32_t start = static_cast<uint32_t>(code_address(ctx));
        const uint32_t end = static_cast<uint32_t>(m.entry->locals[k].value);
        const uint32_t base = static_cast<uint32_t>(l.source_block_start);
        d.pending_scope = {l.source_block_index, static_cast<uint16_t>(start - base),
                           static_cast<uint16_t>(end - base), 0, 0};
    }
    d.pending_scope[3] = static_cast<uint16_t>(d.symbol_count);
    d.scope_pending = true;
}

using entry_tail = std::pair<uint16_t, uint16_t>; // words 3 and 4 of a symbol entry

// Where a variable lives when it has an address: the address with its hunk.
entry_tail static_location(const table_pair& local) {
    const uint32_t a = static_cast<uint32_t>(local.value);
    return {static_cast<uint16_t>(a), address_word(local.hunk_word & HUNK_NUMBER_MASK, a)};
}

// Where a file static lives: a global symbol is shown in hunk 1, wherever it lives.
entry_tail file_static_location(const table_pair& p) {
    if (p.hunk_word & HUNK_WORD_ENTRY) {
        const uint32_t a = static_cast<uint32_t>(p.entry->value);
        return {static_cast<uint16_t>(a), address_word(1, a)};
    }
    return static_location(p);
}

// A variable, typedef or static, with where it lives: a frame offset or register with the
// kind of variable, or an address with its hunk. Its type is numbered before its name.
void variable_item(context& ctx, const objfmt::debug_item& item, entry_tail location) {
    const uint16_t type = type_number(ctx, item.type);
    const uint16_t name = name_number(ctx, item.name);
    const uint16_t st = struct_number(ctx, item.type);
    append_symbol(ctx, {name, type, st, location.first, location.second});
}

// The first module that describes a global gives it its type.
void global_item(context& ctx, const loaded_module& m, const objfmt::debug_item& item) {
    const uint16_t type = type_number(ctx, item.type);
    symbol_entry& e = *m.entry->named[item.number].entry;
    if (e.dbg_type != 0) return;
    e.dbg_type = type;
    e.dbg_struct = struct_number(ctx, item.type);
}

void struct_def_item(context& ctx, const objfmt::debug_item& item) {
    std::vector<member_layout> members;
    members.reserve(item.members.size());
    for (const objfmt::struct_member& in : item.members) {
        member_layout& out = members.emplace_back();
        out.type = type_number(ctx, in.type);
        out.name = name_number(ctx, in.name);
        out.offset = in.offset;
        out.bit_field = in.member_kind == 2;
        out.bit_pos = in.bit_pos;
        out.bit_width = in.bit_width;
        out.is_struct = in.type.has_tag;
        out.tag = in.type.tag;
    }
    struct_define(ctx, item.number, item.size, members);
}

void source_file_item(context& ctx, const objfmt::debug_item& item) {
    line_state& l = ctx.dbg->lines;
    l.cur_file = name_number(ctx, item.name);
    l.date_high = item.date_high;
    l.date_low = item.date_low;
}

void record_item(context& ctx, const loaded_module& m, const objfmt::debug_item& item) {
    using objfmt::item_kind;
    const auto frame_offset = static_cast<uint16_t>(item.frame_offset);
    switch (item.kind) {
    case item_kind::DBG_BLOCK: block_item(ctx, m, item.number); return;
    case item_kind::DBG_AUTO: variable_item(ctx, item, {frame_offset, LOCATION_AUTO}); return;
    case item_kind::DBG_ARG: variable_item(ctx, item, {frame_offset, LOCATION_ARGUMENT}); return;
    case item_kind::DBG_REG: variable_item(ctx, item, {item.reg, LOCATION_REGISTER}); return;
    case item_kind::DBG_ARG_REG:
        variable_item(ctx, item, {item.reg, LOCATION_ARGUMENT_REGISTER});
        return;
    case item_kind::DBG_TYPEDEF: variable_item(ctx, item, {0, LOCATION_TYPEDEF}); return;
    case item_kind::DBG_STATIC:
        variable_item(ctx, item, static_location(m.entry->locals[item.number]));
        return;
    case item_kind::DBG_FILE_STATIC:
        variable_item(ctx, item, file_static_location(m.entry->named[item.number]));
        return;
    case item_kind::DBG_GLOBAL: global_item(ctx, m, item); return;
    case item_kind::DBG_STRUCT_TAG: struct_tag(ctx, name_number(ctx, item.name)); return;
    case item_kind::DBG_STRUCT_DEF: struct_def_item(ctx, item); return;
    case item_kind::DBG_SOURCE_FILE: source_file_item(ctx, item); return;
    case item_kind::DBG_SOURCE_LINE: source_line(ctx, item.number); return;
    // 0x0E and 0x0F are taken and ignored; the rest are not debug items, and pass 2 hands
    // over only the kinds above.
    case item_kind::UNASSIGNED_LOW:
    case item_kind::THEEND:
    case item_kind::ABSDATA:
    case item_kind::EXPR:
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LCLSYM:
    case item_kind::GBLSYM:
    case item_kind::SPACE:
    case item_kind::USECOMN:
    case item_kind::CODEREF:
    case item_kind::DATAREF:
    case item_kind::BSSREF:
    case item_kind::SEGREL:
    case item_kind::UNASSIGNED_CLASS:
    case item_kind::DATASEG:
    case item_kind::BEXPR:
    case item_kind::BREL:
    case item_kind::LRGINT:
    case item_kind::USECODE:
    case item_kind::USEDATA:
    case item_kind::STARTAD:
    case item_kind::LRGCODE:
    case item_kind::LRGDATA:
    case item_kind::INTJSR:
    case item_kind::WREL:
    case item_kind::LRGBSS:
    case item_kind::HUGINT:
    case item_kind::LEXPR:
    case item_kind::CODESEG:
    case item_kind::NLINE: return;
    }
}

} // namespace

void dbg_begin_module(context& ctx, const loaded_module&) {
    if (!ctx.opt.want_dbg) return;
    if (!ctx.dbg) dbg_create(ctx);
    structs_begin_module(*ctx.dbg);
}

void dbg_take_item(context& ctx, const loaded_module& m, const objfmt::debug_item& item) {
    check_item(ctx, m, item);
    if (!ctx.dbg) return;
    try {
        record_item(ctx, m, item);
    } catch (const std::bad_alloc&) {
        fatal(ctx, "No memory!");
    }
}

void dbg_take_line(context& ctx, const loaded_module&) {
    if (ctx.dbg) record_line(ctx);
}

void dbg_finish(context& ctx) {
    if (!ctx.dbg) return;
    status(ctx, " source debug finish");
    complete_scope(ctx);
    write_last_scope_block(ctx);
    close_lines(ctx);
    write_globals_and_tables(ctx);
}

} // namespace romlink
