#include "img2elf/rom_program.h"

#include <algorithm>
#include <array>

#include "elfkit/failure.h"
#include "imgfmt/image_layout.h"

namespace img2elf {
namespace {

using imgfmt::header_condition;

const char* const FOREIGN_LISTING =
    "listing does not belong to the image: link again with -t, or name the listing of this "
    "image with -s";

std::string header_fault(header_condition c) {
    switch (c) {
    case header_condition::too_short: return "shorter than an image header";
    case header_condition::failed_link:
        return "the link that wrote this image counted errors (magic 0): mend them and link "
               "again";
    case header_condition::bad_magic: return "not an output image (bad magic word)";
    case header_condition::relocations: return "the image carries relocation records";
    case header_condition::bases_cut: return "shorter than its 36-byte header";
    case header_condition::ok: break;
    }
    return "";
}

// The three root hunks' addresses: from the 36-byte header, or one after the other.
void place_root_hunks(rom_program& p) {
    const imgfmt::image_header& h = p.header;
    p.code_base = h.image_code_base;
    if (h.with_bases) {
        p.data_base = h.image_data_base;
        p.udata_base = h.image_udata_base;
    } else {
        p.data_base = h.image_code_base + h.image_code_size;
        p.udata_base = p.data_base + h.image_data_size;
    }
    p.code = {0, h.image_code_size};
    p.data = {h.image_code_size, h.image_data_size};
    p.udata_size = h.image_udata_size;
}

// The header's parts end at or below the top of the 32-bit address space. A part that runs
// past it wraps its symbols around to 0, so this is checked before the listing is read.
// The root hunks' bases and sizes, in hunk order.
struct root_part {
    uint32_t base, size;
};
std::array<root_part, imgfmt::FIRST_OVERLAY_HUNK> root_parts(const rom_program& p) {
    return {{{p.code_base, p.code.size}, {p.data_base, p.data.size}, {p.udata_base, p.udata_size}}};
}

bool parts_fit(const rom_program& p) {
    for (const root_part& part : root_parts(p))
        if (uint64_t{part.base} + part.size > 0x100000000ull) return false;
    return true;
}

// The listing's bracketing symbols must give exactly the header's bases and sizes (with the
// 32-bit wrap the linker's arithmetic has), and the overlay hunks must make up the rest. The
// file may lack the unwritten tail of its last hunk, never a whole hunk: the listing of a link
// with overlays does not belong to an image without them.
bool listing_matches(rom_program& p, uint64_t file_payload) {
    const auto& hunks = p.listing.hunks;
    const auto parts = root_parts(p);
    for (unsigned i = 0; i < imgfmt::FIRST_OVERLAY_HUNK; ++i)
        if (hunks[i].org() != parts[i].base ||
            hunks[i].end() != uint32_t(parts[i].base + parts[i].size))
            return false;
    uint64_t offset = uint64_t{p.code.size} + p.data.size;
    for (unsigned i = imgfmt::FIRST_OVERLAY_HUNK; i < hunks.size(); ++i) {
        if (hunks[i].org() != 0) return false;
        if (hunks[i].end() != 0 && offset >= file_payload) return false;
        p.overlays.push_back({i, hunks[i].segment, {offset, hunks[i].end()}});
        offset += hunks[i].end();
    }
    return offset >= file_payload;
}

} // namespace

rom_program read_program(std::vector<uint8_t> image, const std::string& image_name,
                         std::string_view listing, const std::string& listing_name) {
    using elfkit::fail;
    rom_program p;

    imgfmt::header_read hr = imgfmt::decode_image_header(image.data(), image.size());
    if (hr.condition != header_condition::ok) fail(image_name, header_fault(hr.condition));
    p.header = hr.header;
    if (p.header.program_size() > MAX_PROGRAM_BYTES)
        fail(image_name, "the header claims more program bytes than a 68000 addresses");
    place_root_hunks(p);
    if (!parts_fit(p))
        fail(image_name, "a part of the program runs past address ffffffff: link it at "
                         "lower addresses (romlink +c, +d, +u)");

    imgfmt::listing_read lr = imgfmt::read_symbol_listing(listing);
    if (!lr.ok) {
        std::string where = lr.line ? "line " + std::to_string(lr.line) + ": " : "";
        fail(listing_name, where + lr.cause);
    }
    p.listing = std::move(lr.listing);

    const uint64_t file_payload = image.size() - p.header.header_length();
    if (!listing_matches(p, file_payload)) fail(listing_name, FOREIGN_LISTING);
    uint64_t total = uint64_t{p.code.size} + p.data.size;
    for (const overlay_hunk& o : p.overlays)
        total += o.bytes.size;
    if (total > MAX_PROGRAM_BYTES)
        fail(listing_name, "the overlay hunks hold more bytes than a 68000 addresses");

    p.missing = total - file_payload;
    image.resize(p.header.header_length() + total, 0);
    p.image = std::move(image);
    return p;
}

} // namespace img2elf
