#include "link/dbg_blocks.h"

#include "host/bytes.h"
#include "host/paths.h"
#include "link/diagnostics.h"
#include "link/input_files.h"

namespace romlink {
namespace {

[[noreturn]] void cannot_create(context& ctx, const std::string& name) {
    fatal(ctx, "Cannot create debugger symbol file %s", name.c_str());
}

void start_block(entry_block& b, uint16_t tag) {
    b.bytes.fill(0);
    put_word(b.bytes, 0, tag);
    b.count = 0;
}

void put_entry(entry_block& b, const dbg_entry& entry) {
    for (size_t w = 0; w < entry.size(); ++w)
        put_word(b.bytes, 2 + 10 * size_t(b.count) + 2 * w, entry[w]);
    ++b.count;
}

void append(context& ctx, entry_block& b, uint16_t tag, const dbg_entry& entry) {
    if (b.count == DBG_BLOCK_ENTRIES) {
        dbg_write_block(ctx, b.bytes);
        ++b.written;
        start_block(b, tag);
    }
    put_entry(b, entry);
}

} // namespace

dbg_state::~dbg_state() {
    if (finished || temp_name.empty()) return;
    file.close();
    host::remove_file(temp_name);
}

void put_word(dbg_block& block, size_t offset, uint16_t value) {
    host::put_le16(block.data() + offset, value);
}

uint16_t address_word(unsigned hunk, uint32_t address) {
    return static_cast<uint16_t>(((hunk & 0xFFu) << 8) | (address >> 16));
}

void dbg_create(context& ctx) {
    ctx.dbg = std::make_unique<dbg_state>();
    dbg_state& d = *ctx.dbg;
    d.name = host::linker_output_name(ctx.opt.output_name, ".dbg");
    const std::string temp = host::passing_name(d.name);
    // The file replaces the old one only when it is complete, and never an input file.
    if (host::output_names_one_of(d.name, ctx.input_files))
        fatal(ctx, "Output file <%s> is one of the input files!", d.name.c_str());
    // With -o x.dbg the output image itself has the name.
    if (host::names_one_of(d.name, {ctx.opt.output_name}))
        fatal(ctx, "Debugger symbol file %s would replace the output image!", d.name.c_str());
    if (host::file_exists(d.name) && !host::is_regular_file(d.name)) cannot_create(ctx, d.name);
    if (!d.file.create(temp)) cannot_create(ctx, d.name);
    d.temp_name = temp;
    start_block(d.scopes, SCOPE_TAG);
    start_block(d.symbols, SYMBOL_TAG);
    dbg_write_block(ctx, dbg_block{});
}

void dbg_write(context& ctx, const void* bytes, size_t n) {
    if (!ctx.dbg->file.write(bytes, n)) fatal(ctx, "Out of disk space!");
}

void dbg_write_block(context& ctx, const dbg_block& block) {
    dbg_write(ctx, block.data(), block.size());
    ++ctx.dbg->blocks;
}

void append_scope(context& ctx, const dbg_entry& entry) {
    append(ctx, ctx.dbg->scopes, SCOPE_TAG, entry);
}

void append_symbol(context& ctx, const dbg_entry& entry) {
    append(ctx, ctx.dbg->symbols, SYMBOL_TAG, entry);
    ++ctx.dbg->symbol_count;
}

void write_last_scope_block(context& ctx) {
    entry_block& b = ctx.dbg->scopes;
    if (b.count < DBG_BLOCK_ENTRIES) put_word(b.bytes, 2 + 10 * size_t(b.count), 0xFFFF);
    dbg_write_block(ctx, b.bytes);
    ++b.written;
}

void write_last_symbol_block(context& ctx) {
    entry_block& b = ctx.dbg->symbols;
    if (b.count == 0) return;
    dbg_write_block(ctx, b.bytes);
    ++b.written;
}

void dbg_commit(context& ctx, const dbg_block& header) {
    dbg_state& d = *ctx.dbg;
    if (!d.file.seek(0)) fatal(ctx, "Out of disk space!");
    dbg_write(ctx, header.data(), header.size());
    if (!d.file.close()) fatal(ctx, "Out of disk space!");
    if (!host::rename_file(d.temp_name, d.name)) cannot_create(ctx, d.name);
    d.finished = true;
}

} // namespace romlink
