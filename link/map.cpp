#include "link/map.h"

#include "host/paths.h"
#include "host/print.h"
#include "imgfmt/symbol_listing.h"
#include "link/arithmetic.h"
#include "link/diagnostics.h"
#include "link/input_files.h"
#include "link/symbol_table.h"

namespace romlink {

std::string listing_name(const context& ctx) {
    return host::linker_output_name(ctx.opt.output_name, ".sym");
}

std::string listing_temp_name(const context& ctx) {
    return host::passing_name(listing_name(ctx));
}

namespace {

template <class Fn> void for_each_in_hunk(const hunk& h, Fn&& fn) {
    for (const symbol_entry* e = h.org_sym; e; e = e->next) {
        fn(*e);
        if (e == h.end_sym) break;
    }
}

void write_symbol_listing(context& ctx) {
    imgfmt::symbol_listing listing;
    auto named = [](std::vector<imgfmt::listed_symbol>& out) {
        return [&out](const symbol_entry& e) {
            if (e.name) out.push_back({static_cast<uint32_t>(e.value), e.name->text});
        };
    };
    listing.hunks.resize(ctx.hunks.size());
    for (size_t i = 0; i < ctx.hunks.size(); ++i) {
        listing.hunks[i].segment = static_cast<unsigned>(ctx.hunks[i].segment);
        for_each_in_hunk(ctx.hunks[i], named(listing.hunks[i].symbols));
    }
    const symbol_list& abs = ctx.symtab.abs_list;
    for (const symbol_entry* e = abs.head.next; e != &abs.tail; e = e->next)
        named(listing.absolutes)(*e);
    const std::string text = imgfmt::write_symbol_listing(listing);
    // Written whole under a passing name, then renamed: a failed write leaves an earlier
    // listing as it was, never one cut short.
    if (!host::replace_file(listing_name(ctx), listing_temp_name(ctx),
                            std::vector<uint8_t>(text.begin(), text.end())))
        fatal(ctx, "Error creating symbol listing file!");
}

void print_summary(context& ctx, const hunk& h) {
    for (auto it = h.ref_summary.rbegin(); it != h.ref_summary.rend(); ++it)
        message(ctx, "\t\t%2d: %4d", it->key, it->count);
}

void print_tables(context& ctx, const hunk& h) {
    message(ctx, "\t\tHtab:%04lx %2d   Stab:%04lx %2d", ul(h.htab_offset), h.htab_count,
            ul(h.stab_offset), h.stab_count);
}

void print_hunk_map(context& ctx) {
    const hunk& data = ctx.hunks[DATA_HUNK];
    message(ctx, "Jump Table: %lx", ul(data.htab_offset + data.stab_offset));
    for (size_t i = 0; i < ctx.hunks.size(); ++i) {
        const hunk& h = ctx.hunks[i];
        message(ctx, "Hunk: %d   Seg=%d", static_cast<int>(i), h.segment);
        message(ctx, "\t\tFile offset =0x%04lx size=0x%lx", ul(h.file_offset), ul(h.size));
        print_tables(ctx, h);
        print_summary(ctx, h);
    }
}

} // namespace

void report_layout(context& ctx) {
    if (ctx.opt.want_sym) write_symbol_listing(ctx);
    int64_t code = 0;
    for (size_t i = 0; i < ctx.hunks.size(); ++i)
        if (i != DATA_HUNK && i != UDATA_HUNK) code += ctx.hunks[i].size;
    const int32_t code32 = static_cast<int32_t>(code);
    const int32_t data = ctx.hunks[DATA_HUNK].size, udata = ctx.hunks[UDATA_HUNK].size;
    message(ctx, "Base: %06lx   Code: %06lx  Data: %06lx  Udata: %06lx  Total: %06lx",
            ul(ctx.opt.opt_base), ul(code32), ul(data), ul(udata),
            ul(static_cast<int32_t>(int64_t(code32) + data + udata)));
    if ((ctx.pass1.model_flags & MODEL_SMALL_DATA) && int64_t(data) + udata >= 0x10000)
        fatal(ctx, "Total data size > 64K! Too large for small data model.");
    if (ctx.opt.verbose) print_hunk_map(ctx);
}

void dump_hunks(context& ctx) {
    if (!ctx.opt.trace_modules) return;
    for (size_t i = 0; i < ctx.hunks.size(); ++i) {
        const hunk& h = ctx.hunks[i];
        message(ctx, "Hunk: %d   Seg=%d", static_cast<int>(i), h.segment);
        message(ctx, "\t\t     %04lx %ld", ul(h.file_offset), static_cast<long>(h.size));
        print_tables(ctx, h);
        for_each_in_hunk(h, [&](const symbol_entry& e) {
            auto bit = [&](uint8_t b, char c) { return (e.flags & b) ? c : ' '; };
            message(ctx, "\t%c%c%c%c%c%c %08lx %08lx %s", bit(SYM_FAR_HUNK, 'H'),
                    bit(SYM_FAR_RANGE, 'L'), bit(SYM_OVERLAY, 'S'), bit(SYM_SMALL_DATA, 'N'),
                    bit(SYM_ABS_REF, 'J'), bit(SYM_FROM_LIBRARY, 'L'), ul(e.value), ul(e.slot),
                    entry_name(e));
        });
        print_summary(ctx, h);
    }
}

} // namespace romlink
