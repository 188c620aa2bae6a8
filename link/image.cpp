#include "link/image.h"

#include <algorithm>
#include <cstring>

#include "host/bytes.h"
#include "host/paths.h"
#include "imgfmt/image_format.h"
#include "imgfmt/image_layout.h"
#include "link/arithmetic.h"
#include "link/diagnostics.h"

namespace romlink {
namespace {

image_state& img(context& ctx) {
    return *ctx.image;
}

uint32_t image_size(const context& ctx) {
    return static_cast<uint32_t>(ctx.layout.output_size);
}

// The file offset of an address: the 32-bit sum of address and displacement, as the 68000
// counts (an image linked at 0x80000000 maps like one linked at 0).
uint32_t file_offset_of(const image_state& im, int32_t address) {
    return static_cast<uint32_t>(address) + static_cast<uint32_t>(im.displacement);
}

[[noreturn]] void out_of_bounds(context& ctx, uint32_t off, int32_t address) {
    fatal(ctx, "Attempted to write outside of file bounds @%lx! B=%lx,v=%lx s=%lx", ul(off),
          ul(img(ctx).displacement), ul(address), ul(ctx.layout.output_size));
}

// The byte at the cursor lies outside the image.
[[noreturn]] void refuse_cursor(context& ctx) {
    const image_state& im = img(ctx);
    out_of_bounds(ctx, file_offset_of(im, im.address), im.address);
}

void enter_page(context& ctx, uint32_t page) {
    image_state& im = img(ctx);
    if (im.pages) trace_page_entered(ctx, *im.pages, page);
    im.page_room = PAGE_SIZE;
}

// How many of the next n bytes at the cursor lie inside the image.
size_t bytes_inside(context& ctx, size_t n) {
    const uint32_t off = file_offset_of(img(ctx), img(ctx).address);
    return off < image_size(ctx) ? std::min<size_t>(n, image_size(ctx) - off) : 0;
}

// Moves the cursor over n > 0 bytes that lie inside the image, entering each page as it is
// reached, and returns where they lie.
uint8_t* claim(context& ctx, size_t n) {
    image_state& im = img(ctx);
    const uint32_t off = file_offset_of(im, im.address);
    for (size_t done = 0; done < n;) {
        if (im.page_room == 0) enter_page(ctx, static_cast<uint32_t>((off + done) / PAGE_SIZE));
        const uint32_t k = static_cast<uint32_t>(std::min<size_t>(n - done, im.page_room));
        im.page_room -= k;
        done += k;
    }
    im.address = static_cast<int32_t>(static_cast<uint32_t>(im.address) + n);
    return im.contents.data() + off;
}

// The n bytes at the cursor: `use` gets those that lie inside the image (where they lie, how
// many), then a cursor that runs past the image's end is refused.
template <typename Use> void claim_or_refuse(context& ctx, size_t n, Use use) {
    const size_t inside = bytes_inside(ctx, n);
    if (inside > 0) use(claim(ctx, inside), inside);
    if (inside < n) refuse_cursor(ctx);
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
    im.contents = host::zeroed_block(image_size(ctx));
    if (ctx.opt.trace_modules) im.pages = start_page_trace(image_size(ctx));
}

void image_set_displacement(context& ctx, int32_t displacement) {
    img(ctx).displacement = displacement;
}

void image_seek(context& ctx, int32_t address) {
    image_state& im = img(ctx);
    const uint32_t off = file_offset_of(im, address);
    im.address = address;
    if (off == image_size(ctx)) {
        // The end of the last hunk (an overlay whose last module has no code, or switches to
        // its data and back): a valid place to stand. No page is entered; a byte moved from
        // here is outside the image and refused.
        im.page_room = 0;
        return;
    }
    if (off > image_size(ctx)) out_of_bounds(ctx, off, address);
    enter_page(ctx, off / PAGE_SIZE);
    im.page_room = PAGE_SIZE - off % PAGE_SIZE;
}

void image_put_bytes(context& ctx, std::span<const uint8_t> bytes) {
    claim_or_refuse(ctx, bytes.size(),
                    [&](uint8_t* at, size_t inside) { std::memcpy(at, bytes.data(), inside); });
}

// Zeros are written, not assumed: the bytes may have been placed before.
void image_put_zeros(context& ctx, size_t n) {
    claim_or_refuse(ctx, n, [](uint8_t* at, size_t inside) { std::memset(at, 0, inside); });
}

void image_put_byte(context& ctx, uint8_t b) {
    image_put_bytes(ctx, {&b, 1});
}

void image_put_word(context& ctx, uint16_t w) {
    uint8_t b[2];
    host::put_be16(b, w);
    image_put_bytes(ctx, b);
}

void image_put_long(context& ctx, uint32_t l) {
    uint8_t b[4];
    host::put_be32(b, l);
    image_put_bytes(ctx, b);
}

uint16_t image_get_word(context& ctx) {
    uint8_t b[2];
    claim_or_refuse(ctx, 2, [&](uint8_t* at, size_t inside) { std::memcpy(b, at, inside); });
    return host::get_be16(b);
}

int32_t image_address(const context& ctx) {
    return ctx.image->address;
}

std::span<uint8_t> image_contents(context& ctx) {
    return img(ctx).contents.bytes();
}

void image_close(context& ctx) {
    image_state& im = img(ctx);
    if (im.pages) trace_page_close(ctx, *im.pages);
    if (!im.file.write_at(0, im.contents.data(), im.contents.size()))
        fatal(ctx, "Error writing output file!");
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
    return host::passing_name(ctx.opt.output_name);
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
        image_put_word(ctx, imgfmt::JMP_ABSOLUTE_LONG);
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
                image_put_word(ctx, imgfmt::JMP_ABSOLUTE_LONG);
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
    const auto header = imgfmt::encode_image_header(h);
    image_put_bytes(ctx, header);
}

} // namespace romlink
