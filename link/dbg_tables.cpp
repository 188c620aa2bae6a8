/*
 * Writes the tail of the debugger file after the modules' own entries. append_globals adds entries
 * for the absolute symbols, then for each hunk other than data and udata, then for those two, and
 * records the symbol number each group starts at. write_structures appends every numbered
 * structure's member entries, then writes the structure table padded to a whole block, and
 * write_names writes the name table after it. A header_fields value gathers the counts and block
 * numbers as each step runs, and header_block packs them into the block committed last, so the
 * steps must run in the order write_globals_and_tables calls them.
 */
#include "link/dbg_tables.h"

#include <algorithm>

#include "link/dbg_blocks.h"
#include "link/diagnostics.h"

namespace romlink {
namespace {

// Filled in step by step by the writers below; read only by warn_if_too_large and header_block.
struct header_fields {
    uint16_t first_absolute = 0, first_code_global = 0, first_data_global = 0;
    uint16_t global_blocks_hint = 0;
    uint16_t struct_count = 0, struct_table_block = 0;
    uint16_t name_count = 0, name_bytes = 0, name_table_block = 0;
    size_t name_table_bytes = 0;
};

// Keeps the low 16 bits: 70000 becomes 4464. Counts that large are reported by warn_if_too_large.
uint16_t low16(uint32_t v) {
    return static_cast<uint16_t>(v);
}

// Entries for the named symbols of a list from `first` to `last` (both included); returns
// how many.
uint32_t append_list(context& ctx, const symbol_entry* first, const symbol_entry* last) {
    uint32_t n = 0;
    // Follows next from first and stops after last, or at a null next if last is never reached.
    // Unnamed entries get no entry and are not counted.
    for (const symbol_entry* e = first; e; e = e->next) {
        if (e->name) {
            append_symbol(ctx, global_symbol_entry(*e));
            ++n;
        }
        // Checked after appending, so last itself is included.
        if (e == last) break;
    }
    return n;
}

uint32_t append_hunk(context& ctx, size_t h) {
    return append_list(ctx, ctx.hunks[h].org_sym, ctx.hunks[h].end_sym);
}

void append_globals(context& ctx, header_fields& f) {
    dbg_state& d = *ctx.dbg;
    // The symbol number the first absolute entry will get, read before any is appended.
    f.first_absolute = low16(d.symbol_count);
    append_list(ctx, &ctx.symtab.abs_list.head, &ctx.symtab.abs_list.tail); // sentinels unnamed

    f.first_code_global = low16(d.symbol_count);
    uint32_t most = 0;
    // most keeps the largest count of any single hunk, not their sum.
    for (size_t h = 0; h < ctx.hunks.size(); ++h)
        if (h != DATA_HUNK && h != UDATA_HUNK) most = std::max(most, append_hunk(ctx, h));

    f.first_data_global = low16(d.symbol_count);
    const uint32_t data = append_hunk(ctx, DATA_HUNK) + append_hunk(ctx, UDATA_HUNK);
    // Integer division, then plus 3: a group filling two and a half blocks gives 2 + 3 = 5.
    f.global_blocks_hint = low16(std::max(most, data) / DBG_BLOCK_ENTRIES + 3);
}

dbg_entry member_entry(const struct_member& m) {
    // Position goes in the low byte and width in the high byte, each cut to 7 bits: position 3,
    // width 5 gives 3 + 256 * 5 = 1283, and the last word 1 marks a bit field. Any other member
    // carries its structure's file number, or 0.
    if (m.bit_field)
        return {m.name, m.type,
                static_cast<uint16_t>((m.bit_pos & 0x7F) + 256 * (m.bit_width & 0x7F)), m.offset,
                1};
    return {m.name, m.type, m.of_type ? m.of_type->number : uint16_t(0), m.offset, 0};
}

// Member entries of every structure, then the table that points at them.
void write_structures(context& ctx, header_fields& f) {
    dbg_state& d = *ctx.dbg;
    std::vector<uint8_t> table;
    // Four 16-bit words per structure.
    table.reserve(8 * d.structs.numbered.size());
    // Low byte first.
    auto put = [&](uint16_t w) {
        table.push_back(static_cast<uint8_t>(w));
        table.push_back(static_cast<uint8_t>(w >> 8));
    };
    for (const struct_record* s : d.structs.numbered) {
        put(s->name);
        put(s->size);
        // The first member's entry number; the value after the loop is one past the last, so an
        // empty structure gives two equal words.
        put(low16(d.symbol_count));
        for (const struct_member* m : s->members)
            append_symbol(ctx, member_entry(*m));
        put(low16(d.symbol_count));
    }
    // Flushes the partly filled symbol block before d.blocks is read as the table's block.
    write_last_symbol_block(ctx);
    f.struct_count = low16(static_cast<uint32_t>(d.structs.numbered.size()));
    f.struct_table_block = low16(d.blocks);
    dbg_write(ctx, table.data(), table.size());
    static const dbg_block zeros{};
    // The outer modulo gives 0, not a whole block of zeros, when the table already ends on a block
    // boundary.
    dbg_write(ctx, zeros.data(),
              (DBG_BLOCK_BYTES - table.size() % DBG_BLOCK_BYTES) % DBG_BLOCK_BYTES);
    // Table bytes rounded up to 64-byte units: 20 structures make 160 bytes, and (160 + 63) / 64 =
    // 3.
    f.name_table_block = low16(d.blocks + static_cast<uint32_t>((table.size() + 63) / 64));
}

void write_names(context& ctx, header_fields& f) {
    std::string table;
    // Each name is followed by a NUL, which name_bytes counts: "a" and "bc" give 5 bytes.
    for (const name_record& r : ctx.symtab.names) {
        table += r.text;
        table.push_back('\0');
    }
    dbg_write(ctx, table.data(), table.size());
    f.name_count = low16(static_cast<uint32_t>(ctx.symtab.names.size()));
    f.name_bytes = low16(static_cast<uint32_t>(table.size()));
    // Kept at full width so warn_if_too_large sees sizes past 16 bits.
    f.name_table_bytes = table.size();
}

// The file's numbers are 16 bits wide. A link too large for them still gets its file, as
// the format has it, but not silently.
void warn_if_too_large(context& ctx, const header_fields& f) {
    const dbg_state& d = *ctx.dbg;
    const struct {
        size_t count;
        const char* what;
    } counts[] = {
        {d.symbol_count, "symbol entries"},
        {d.structs.numbered.size(), "structures"},
        {ctx.symtab.names.size(), "names"},
        {f.name_table_bytes, "bytes of names"},
        {d.blocks + (8 * d.structs.numbered.size() + 63) / 64, "blocks"},
    };
    // Only warns; the cut values from low16 are still written.
    for (const auto& c : counts)
        if (c.count > 0xFFFF)
            warning(ctx, "Debugger symbol file %s: %zu %s, more than its 16-bit numbers hold.",
                    d.name.c_str(), c.count, c.what);
}

dbg_block header_block(const context& ctx, const header_fields& f) {
    const dbg_state& d = *ctx.dbg;
    // Bytes not set below stay zero.
    dbg_block b{};
    put_word(b, 0, HEADER_TAG);
    put_word(b, 2, f.struct_count);
    put_word(b, 4, f.struct_table_block);
    put_word(b, 6, f.name_count);
    put_word(b, 8, f.name_bytes);
    put_word(b, 10, f.name_table_block);
    put_word(b, 12, d.lines.written);
    put_word(b, 14, d.scopes.written);
    put_word(b, 16, d.symbols.written);
    put_word(b, 18, f.first_absolute);
    put_word(b, 20, f.first_code_global);
    put_word(b, 22, f.first_data_global);
    put_word(b, 44, f.global_blocks_hint);
    return b;
}

} // namespace

// Dereferences e.name, so it is for named entries only, as append_list ensures. The value's low 16
// bits form one word, and address_word gets the full value with its hunk.
dbg_entry global_symbol_entry(const symbol_entry& e) {
    const uint32_t v = static_cast<uint32_t>(e.value);
    return {e.name->number, e.dbg_type, e.dbg_struct, low16(v), address_word(e.hunk, v)};
}

void write_globals_and_tables(context& ctx) {
    header_fields f;
    append_globals(ctx, f);
    write_structures(ctx, f);
    write_names(ctx, f);
    warn_if_too_large(ctx, f);
    // Committed last, once every count it holds is known.
    dbg_commit(ctx, header_block(ctx, f));
}

} // namespace romlink
