#include "link/image.h"

#include <algorithm>
#include <new>

#include "imgfmt/image_format.h"
#include "link/arithmetic.h"
#include "link/diagnostics.h"

namespace romlink {
namespace {

constexpr int32_t NEVER_LOADED = -1;
constexpr int32_t WRITTEN_OUT = -2;

image_state& img(context& ctx) {
    return *ctx.image;
}

// The file offset of an address: the 32-bit sum of address and displacement, as the 68000
// counts (an image linked at 0x80000000 maps like one linked at 0).
uint32_t file_offset_of(const image_state& im, int32_t address) {
    return static_cast<uint32_t>(address) + static_cast<uint32_t>(im.displacement);
}

[[noreturn]] void out_of_bounds(context& ctx, int64_t off, int32_t address) {
    fatal(ctx, "Attempted to write outside of file bounds @%lx! B=%lx,v=%lx s=%lx", ul(off),
          ul(img(ctx).displacement), ul(address), ul(ctx.layout.output_size));
}

void trace(context& ctx, const char* what, uint32_t page) {
    if (ctx.opt.trace_modules) message(ctx, "%s - %d", what, static_cast<int>(page));
}

// Writes `bytes` as page p, first filling the file with zero pages up to it.
void write_page(context& ctx, const uint8_t* bytes, uint32_t p) {
    image_state& im = img(ctx);
    while (p > im.file_extent) {
        if (ctx.opt.trace_modules) message(ctx, "0 ");
        static const std::vector<uint8_t> zeros(PAGE_SIZE);
        write_page(ctx, zeros.data(), im.file_extent);
    }
    if (p == im.file_extent) ++im.file_extent;
    const int64_t pos = int64_t(p) * PAGE_SIZE;
    const int64_t n = std::min<int64_t>(PAGE_SIZE, ctx.layout.output_size - pos);
    if (n > 0 && !im.file.write_at(static_cast<uint64_t>(pos), bytes, static_cast<size_t>(n)))
        fatal(ctx, "Error writing output file!");
    trace(ctx, "W ", p);
}

void write_back(context& ctx, page_buffer& b) {
    write_page(ctx, b.bytes.data(), b.page);
    b.dirty = false;
}

void read_back(context& ctx, page_buffer& b) {
    image_state& im = img(ctx);
    const int64_t pos = int64_t(b.page) * PAGE_SIZE;
    const int64_t n = std::min<int64_t>(PAGE_SIZE, ctx.layout.output_size - pos);
    std::fill(b.bytes.begin(), b.bytes.end(), 0);
    if (n > 0 && im.file.read_at(static_cast<uint64_t>(pos), b.bytes.data(),
                                 static_cast<size_t>(n)) != static_cast<size_t>(n))
        fatal(ctx, "Error while reading output file!");
    trace(ctx, " R", b.page);
    b.dirty = false;
}

// The buffer to reuse: the least recently used of those holding a page that already exists
// in the file, else the one holding the lowest page; on ties the later buffer.
size_t choose_victim(const image_state& im) {
    size_t best = SIZE_MAX;
    for (size_t i = 0; i < im.buffers.size(); ++i) {
        const page_buffer& b = im.buffers[i];
        if (b.page <= im.file_extent && (best == SIZE_MAX || b.stamp <= im.buffers[best].stamp))
            best = i;
    }
    if (best != SIZE_MAX) return best;
    best = 0;
    for (size_t i = 1; i < im.buffers.size(); ++i)
        if (im.buffers[i].page <= im.buffers[best].page) best = i;
    return best;
}

size_t fetch_page(context& ctx, uint32_t p) {
    image_state& im = img(ctx);
    if (im.page_map[p] >= 0) return static_cast<size_t>(im.page_map[p]);
    const size_t v = choose_victim(im);
    page_buffer& b = im.buffers[v];
    if (b.dirty) write_back(ctx, b);
    if (b.holds_page) im.page_map[b.page] = WRITTEN_OUT;
    const bool reload = im.page_map[p] == WRITTEN_OUT;
    b.page = p;
    b.holds_page = true;
    if (reload)
        read_back(ctx, b);
    else
        std::fill(b.bytes.begin(), b.bytes.end(), 0);
    b.dirty = false;
    im.page_map[p] = static_cast<int32_t>(v);
    return v;
}

// The file offset of the current address; every byte moved must lie inside the image.
void check_current(context& ctx) {
    image_state& im = img(ctx);
    const uint32_t off = file_offset_of(im, im.address);
    if (off >= static_cast<uint32_t>(ctx.layout.output_size)) out_of_bounds(ctx, off, im.address);
    if (im.position == PAGE_SIZE) image_seek(ctx, im.address);
}

void advance(image_state& im) {
    ++im.position;
    im.address = static_cast<int32_t>(static_cast<uint32_t>(im.address) + 1);
}

// The bytes after the last page ever positioned (the end of the data, a module's space beyond
// its items, the tail of an overlay hunk) are zeros: the file is as long as the image.
void zero_fill_tail(context& ctx) {
    image_state& im = img(ctx);
    static const std::vector<uint8_t> zeros(PAGE_SIZE);
    const uint64_t size = static_cast<uint32_t>(ctx.layout.output_size);
    for (uint64_t pos = uint64_t(im.file_extent) * PAGE_SIZE; pos < size; pos += PAGE_SIZE) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(PAGE_SIZE, size - pos));
        if (!im.file.write_at(pos, zeros.data(), n)) fatal(ctx, "Error writing output file!");
        ++im.file_extent;
    }
}

} // namespace

void image_create(context& ctx) {
    ctx.image = std::make_unique<image_state>();
    image_state& im = img(ctx);
    // Written under a passing name, the image takes its own name only when it is complete
    // (a name it could not take was refused before the link began).
    if (!im.file.create(image_temp_name(ctx)))
        fatal(ctx, "Cannot create output file: %s", ctx.opt.output_name.c_str());
    im.temp_created = true;
    const size_t pages = static_cast<size_t>(ctx.layout.output_size) / PAGE_SIZE + 1;
    im.page_map.assign(pages, NEVER_LOADED);
    const size_t wanted = std::min(MAX_PAGE_BUFFERS, pages);
    try {
        while (im.buffers.size() < wanted)
            im.buffers.emplace_back();
    } catch (const std::bad_alloc&) {
        // As many buffers as memory allows.
    }
    if (im.buffers.empty()) fatal(ctx, "No memory!");
}

void image_set_displacement(context& ctx, int32_t displacement) {
    img(ctx).displacement = displacement;
}

void image_seek(context& ctx, int32_t address) {
    image_state& im = img(ctx);
    const uint32_t off = file_offset_of(im, address);
    if (off == static_cast<uint32_t>(ctx.layout.output_size)) {
        // The end of the last hunk (an overlay whose last module has no code, or switches to
        // its data and back): a valid place to stand. No page is touched; a byte moved from
        // here is outside the image and refused.
        im.address = address;
        im.position = PAGE_SIZE;
        return;
    }
    if (off > static_cast<uint32_t>(ctx.layout.output_size)) out_of_bounds(ctx, off, address);
    const size_t b = fetch_page(ctx, off / PAGE_SIZE);
    page_buffer& buf = im.buffers[b];
    buf.stamp = ++im.use_counter;
    buf.dirty = true;
    im.current = b;
    im.position = static_cast<size_t>(off % PAGE_SIZE);
    im.address = address;
}

void image_put_byte(context& ctx, uint8_t byte) {
    check_current(ctx);
    image_state& im = img(ctx);
    im.buffers[im.current].bytes[im.position] = byte;
    advance(im);
}

void image_put_word(context& ctx, uint16_t w) {
    image_put_byte(ctx, static_cast<uint8_t>(w >> 8));
    image_put_byte(ctx, static_cast<uint8_t>(w));
}

void image_put_long(context& ctx, uint32_t l) {
    image_put_word(ctx, static_cast<uint16_t>(l >> 16));
    image_put_word(ctx, static_cast<uint16_t>(l));
}

uint8_t image_get_byte(context& ctx) {
    check_current(ctx);
    image_state& im = img(ctx);
    uint8_t byte = im.buffers[im.current].bytes[im.position];
    advance(im);
    return byte;
}

int32_t image_address(const context& ctx) {
    return ctx.image->address;
}

void image_close(context& ctx) {
    image_state& im = img(ctx);
    for (;;) {
        page_buffer* lowest = nullptr;
        for (page_buffer& b : im.buffers)
            if (b.dirty && (!lowest || b.page < lowest->page)) lowest = &b;
        if (!lowest) break;
        write_back(ctx, *lowest);
    }
    zero_fill_tail(ctx);
    if (!im.file.close()) fatal(ctx, "Error writing output file!");
    if (!host::rename_file(image_temp_name(ctx), ctx.opt.output_name))
        fatal(ctx, "Cannot create output file: %s", ctx.opt.output_name.c_str());
    im.temp_created = false;
    ctx.image.reset();
}

void image_abandon(context& ctx) {
    if (ctx.image) {
        ctx.image->file.close();
        if (ctx.image->temp_created) host::remove_file(image_temp_name(ctx));
    }
    ctx.image.reset();
}

std::string image_temp_name(const context& ctx) {
    return passing_name(ctx.opt.output_name);
}

void write_start_stub(context& ctx) {
    const auto& o = ctx.opt;
    const auto& lay = ctx.layout;
    image_set_displacement(ctx, static_cast<int32_t>(ctx.hunks[ROOT_CODE_HUNK].file_offset -
                                                     int64_t(o.opt_code_base)));
    image_seek(ctx, o.opt_code_base);
    switch (lay.stub_size) {
    case 2:
        image_put_byte(ctx, 0x60); // BRA.S
        image_put_byte(ctx, static_cast<uint8_t>(lay.stub_offset));
        break;
    case 4:
        image_put_word(ctx, 0x4EFA); // JMP (d16,PC)
        image_put_word(ctx, static_cast<uint16_t>(lay.stub_offset + 2));
        break;
    case 6:
        image_put_word(ctx, 0x4EF9); // JMP absolute long
        image_put_long(ctx, static_cast<uint32_t>(ctx.pass1.start_symbol->value));
        break;
    default: break;
    }
}

void write_jump_table(context& ctx) {
    image_set_displacement(ctx, static_cast<int32_t>(ctx.hunks[DATA_HUNK].file_offset -
                                                     int64_t(ctx.opt.opt_data_base)));
    for (const hunk& h : ctx.hunks) {
        if (h.htab_count == 0) continue;
        for (const symbol_entry* e = h.org_sym; e; e = e->next) {
            if (e->flags & SYM_NEEDS_SLOT) {
                image_seek(ctx, e->slot);
                image_put_word(ctx, 0x4EF9); // JMP absolute long
                image_put_long(ctx, static_cast<uint32_t>(e->value));
            }
            if (e == h.end_sym) break;
        }
    }
}

void write_image_header(context& ctx) {
    const auto& o = ctx.opt;
    imgfmt::image_header h;
    h.with_bases = ctx.layout.header_size == int32_t{imgfmt::IMAGE_HEADER_SIZE_BASES};
    h.image_magic = h.with_bases ? imgfmt::IMAGE_MAGIC_BASES : imgfmt::IMAGE_MAGIC;
    if (ctx.diag.error_count != 0)
        h.image_magic = imgfmt::IMAGE_MAGIC_FAILED; // an image with errors is never accepted
    h.image_code_size = static_cast<uint32_t>(ctx.hunks[ROOT_CODE_HUNK].size);
    h.image_data_size = static_cast<uint32_t>(ctx.hunks[DATA_HUNK].size);
    h.image_udata_size = static_cast<uint32_t>(ctx.hunks[UDATA_HUNK].size);
    h.image_code_base = static_cast<uint32_t>(o.opt_code_base);
    h.image_data_base = static_cast<uint32_t>(o.opt_data_base);
    h.image_udata_base = static_cast<uint32_t>(o.opt_udata_base);
    image_set_displacement(ctx, 0);
    image_seek(ctx, 0);
    for (uint8_t byte : imgfmt::encode_image_header(h))
        image_put_byte(ctx, byte);
}

} // namespace romlink
