#include "link/dbg_lines.h"

#include "link/dbg_blocks.h"
#include "link/diagnostics.h"
#include "link/image.h"
#include "link/pass2.h"

namespace romlink {
namespace {

constexpr uint16_t MAX_DISPLACEMENT = 0x7E00; // two-byte codes end below FE
constexpr uint8_t FILE_CHANGE = 0xFE;
constexpr uint8_t STREAM_END = 0xFF;

void put_stream_byte(line_state& l, uint8_t b) {
    l.block[10 + l.fill++] = b;
}

void write_line_block(context& ctx) {
    line_state& l = ctx.dbg->lines;
    if (l.fill < LINE_STREAM_BYTES) put_stream_byte(l, STREAM_END);
    dbg_write_block(ctx, l.block);
    ++l.written;
    l.open = false;
}

// A new block starts at the current code address with the current line; the stream's
// displacements count from there.
void open_line_block(context& ctx) {
    line_state& l = ctx.dbg->lines;
    const uint32_t address = static_cast<uint32_t>(code_address(ctx));
    const unsigned hunk = static_cast<unsigned>(ctx.pass2->cur_hunk);
    l.block.fill(0);
    put_word(l.block, 0, LINE_TAG);
    put_word(l.block, 2, static_cast<uint16_t>(address));
    put_word(l.block, 4, address_word(hunk, address));
    put_word(l.block, 6, l.cur_file);
    put_word(l.block, 8, static_cast<uint16_t>(l.cur_line));
    l.fill = 0;
    l.open = true;
    l.last_line_address = static_cast<int32_t>(address);
    l.last_block_file = l.cur_file;
}

void restart_line_block(context& ctx) {
    write_line_block(ctx);
    open_line_block(ctx);
}

} // namespace

int32_t code_address(const context& ctx) {
    const pass2_state& p = *ctx.pass2;
    return p.code_active ? image_address(ctx) : p.code_cursor;
}

void record_line(context& ctx) {
    line_state& l = ctx.dbg->lines;
    if (!l.open) return;
    ++l.cur_line;
    if (l.fill == LINE_STREAM_BYTES) {
        restart_line_block(ctx);
        return;
    }
    const int32_t address = code_address(ctx);
    const uint16_t d = static_cast<uint16_t>(static_cast<uint32_t>(address) -
                                             static_cast<uint32_t>(l.last_line_address));
    if (d >= MAX_DISPLACEMENT)
        fatal(ctx, "Line displacement too large: %d  line=%d", d, static_cast<int>(l.cur_line));
    if (d < 0x80) {
        put_stream_byte(l, static_cast<uint8_t>(d));
    } else if (l.fill + 2 <= LINE_STREAM_BYTES) {
        put_stream_byte(l, static_cast<uint8_t>(0x80 + (d >> 8)));
        put_stream_byte(l, static_cast<uint8_t>(d));
    } else {
        put_stream_byte(l, STREAM_END);
        restart_line_block(ctx);
    }
    l.last_line_address = address;
}

void source_line(context& ctx, uint16_t line) {
    line_state& l = ctx.dbg->lines;
    l.cur_line = line;
    // Within one file the previous line ends where this one starts.
    if (l.open && l.last_block_file == l.cur_file) {
        record_line(ctx);
        l.cur_line = line;
    }
    if (l.open) write_line_block(ctx);
    const bool new_file = l.cur_file != l.last_block_file;
    open_line_block(ctx);
    if (new_file) {
        put_stream_byte(l, FILE_CHANGE);
        for (uint16_t half : {l.date_high, l.date_low}) {
            put_stream_byte(l, static_cast<uint8_t>(half >> 8));
            put_stream_byte(l, static_cast<uint8_t>(half));
        }
    }
    l.source_block_index = l.written;
    l.source_block_start = l.last_line_address;
}

void stop_lines(context& ctx) {
    if (!ctx.dbg->lines.open) return;
    record_line(ctx);
    write_line_block(ctx);
}

void close_lines(context& ctx) {
    if (ctx.dbg->lines.open) write_line_block(ctx);
}

} // namespace romlink
