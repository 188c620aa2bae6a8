#include "link/rom_checksum.h"

#include <algorithm>
#include <vector>

#include "host/bytes.h"
#include "host/hex.h"
#include "link/arithmetic.h"
#include "link/diagnostics.h"
#include "link/image.h"
#include "link/symbol_table.h"
#include "rom/checksums.h"

namespace romlink {

namespace {

constexpr std::string_view FIXUP_PREFIX = "fixup32=";

// The ROM holds the image after its header: ROM address code base + n is file offset
// header + n.
uint32_t rom_end(const context& ctx) {
    return static_cast<uint32_t>(ctx.opt.opt_code_base) +
           static_cast<uint32_t>(ctx.layout.output_size - ctx.layout.header_size);
}

size_t file_offset(const context& ctx, uint32_t address) {
    return static_cast<size_t>(ctx.layout.header_size) +
           (address - static_cast<uint32_t>(ctx.opt.opt_code_base));
}

// Up to 8 hexadecimal digits, with or without "0x".
std::optional<uint32_t> parse_hex_number(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x') text.remove_prefix(2);
    const std::optional<uint64_t> value = host::hex_number(text, 8);
    if (!value) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// A symbol of the root code (or an absolute one) gives its address; otherwise the text is a
// hexadecimal address.
std::optional<uint32_t> rom_address_of(context& ctx, const std::string& text, const char* what) {
    if (const symbol_entry* e = symbol_lookup(ctx, text); e && e->kind != objfmt::KIND_UN) {
        if (e->hunk == ROOT_CODE_HUNK || e->hunk == ABS_HUNK)
            return static_cast<uint32_t>(e->value);
        error(ctx, "%s: symbol <%s> is not in ROM (not in the root code)", what, text.c_str());
        return std::nullopt;
    }
    if (std::optional<uint32_t> a = parse_hex_number(text)) return a;
    error(ctx, "%s: <%s> is neither a defined symbol nor a hexadecimal address", what,
          text.c_str());
    return std::nullopt;
}

void resolve_range(context& ctx) {
    const uint32_t base = static_cast<uint32_t>(ctx.opt.opt_code_base);
    ctx.checksum_start = base;
    ctx.checksum_end =
        base + static_cast<uint32_t>(ctx.hunks[DATA_HUNK].file_end - ctx.layout.header_size);
    const std::string& range = ctx.opt.checksum_range;
    if (range.empty()) return;
    const size_t dots = range.find("..");
    if (dots == std::string::npos) {
        error(ctx, "--checksum-range %s: give START..END (symbols or hexadecimal addresses)",
              range.c_str());
        return;
    }
    std::optional<uint32_t> start = rom_address_of(ctx, range.substr(0, dots), "--checksum-range");
    std::optional<uint32_t> end = rom_address_of(ctx, range.substr(dots + 2), "--checksum-range");
    if (!start || !end) return;
    if (*start < base || *end > rom_end(ctx) || *start >= *end) {
        error(ctx,
              "--checksum-range %s: %06lx..%06lx is not a range of the ROM's bytes "
              "(%06lx..%06lx)",
              range.c_str(), ul(*start), ul(*end), ul(base), ul(rom_end(ctx)));
        return;
    }
    ctx.checksum_start = *start;
    ctx.checksum_end = *end;
}

std::optional<checksum_slot> resolve_request(context& ctx, const std::string& request) {
    const size_t eq = request.find('=');
    if (eq == std::string::npos || eq == 0) {
        error(ctx, "--checksum %s: give SYMBOL=ALGORITHM", request.c_str());
        return std::nullopt;
    }
    checksum_slot slot;
    slot.symbol = request.substr(0, eq);
    const std::string algorithm = request.substr(eq + 1);
    if (algorithm.starts_with(FIXUP_PREFIX)) {
        std::optional<uint32_t> v =
            parse_hex_number(std::string_view(algorithm).substr(FIXUP_PREFIX.size()));
        if (!v) {
            error(ctx, "--checksum %s: fixup32 needs a hexadecimal VALUE (fixup32=CAFEF00D)",
                  request.c_str());
            return std::nullopt;
        }
        slot.target = *v;
        slot.width = 4;
    } else if (std::optional<rom::checksum_kind> kind = rom::checksum_kind_named(algorithm)) {
        slot.kind = kind;
        slot.width = rom::checksum_width(*kind);
    } else {
        error(ctx,
              "--checksum %s: unknown algorithm %s (sum8, sum16, sum32-words, crc16-ccitt, "
              "crc32, fixup32=VALUE)",
              request.c_str(), algorithm.c_str());
        return std::nullopt;
    }
    const symbol_entry* e = symbol_lookup(ctx, slot.symbol);
    if (!e || e->kind == objfmt::KIND_UN) {
        error(ctx, "--checksum %s: symbol <%s> is not defined", request.c_str(),
              slot.symbol.c_str());
        return std::nullopt;
    }
    if (e->hunk != ROOT_CODE_HUNK) {
        error(ctx, "--checksum %s: symbol <%s> is not in ROM (not in the root code)",
              request.c_str(), slot.symbol.c_str());
        return std::nullopt;
    }
    slot.address = static_cast<uint32_t>(e->value);
    if (slot.address < ctx.checksum_start ||
        uint64_t{slot.address} + slot.width > ctx.checksum_end) {
        error(ctx, "--checksum %s: the slot %06lx..%06lx lies outside the range %06lx..%06lx",
              request.c_str(), ul(slot.address), ul(slot.address + slot.width),
              ul(ctx.checksum_start), ul(ctx.checksum_end));
        return std::nullopt;
    }
    if (!slot.kind && (slot.address - ctx.checksum_start) % 4 != 0) {
        error(ctx,
              "--checksum %s: a fixup32 slot must lie a multiple of 4 bytes from the "
              "range's start %06lx",
              request.c_str(), ul(ctx.checksum_start));
        return std::nullopt;
    }
    return slot;
}

uint32_t compute(const checksum_slot& slot, std::span<const uint8_t> range, size_t slot_at) {
    // fixup32 makes the 32-bit word sum of the range come out at its VALUE.
    rom::checksum c(slot.kind.value_or(rom::checksum_kind::sum32_words));
    c.feed(range.data(), slot_at);
    c.feed_repeated(0, slot.width);
    c.feed(range.data() + slot_at + slot.width, range.size() - slot_at - slot.width);
    return slot.kind ? c.value() : slot.target - c.value();
}

} // namespace

void check_checksums(context& ctx) {
    if (ctx.opt.checksums.empty()) return;
    resolve_range(ctx);
    for (const std::string& request : ctx.opt.checksums) {
        std::optional<checksum_slot> slot = resolve_request(ctx, request);
        if (!slot) continue;
        for (const checksum_slot& other : ctx.checksum_slots)
            if (slot->address < other.address + other.width &&
                other.address < slot->address + slot->width)
                error(ctx, "--checksum %s: the slot overlaps that of <%s>", request.c_str(),
                      other.symbol.c_str());
        ctx.checksum_slots.push_back(*slot);
    }
}

void store_checksums(context& ctx) {
    if (ctx.checksum_slots.empty()) return;
    std::span<uint8_t> image = image_contents(ctx);
    std::span<uint8_t> range =
        image.subspan(file_offset(ctx, ctx.checksum_start), ctx.checksum_end - ctx.checksum_start);
    // Every slot starts as zero; fix-ups come last, so that the sums they promise hold in the
    // image as written.
    for (const checksum_slot& slot : ctx.checksum_slots)
        std::fill_n(range.begin() + (slot.address - ctx.checksum_start), slot.width, 0);
    std::vector<const checksum_slot*> order;
    for (const checksum_slot& slot : ctx.checksum_slots)
        if (slot.kind) order.push_back(&slot);
    for (const checksum_slot& slot : ctx.checksum_slots)
        if (!slot.kind) order.push_back(&slot);
    for (const checksum_slot* s : order) {
        const checksum_slot& slot = *s;
        const size_t at = slot.address - ctx.checksum_start;
        const uint32_t value = compute(slot, range, at);
        for (unsigned i = 0; i < slot.width; ++i)
            range[at + i] = static_cast<uint8_t>(value >> 8 * (slot.width - 1 - i));
        if (ctx.opt.verbose)
            message(ctx, "Checksum %s of %06lx..%06lx at %06lx (%s): %0*lx",
                    slot.kind ? std::string(rom::checksum_name(*slot.kind)).c_str() : "fixup32",
                    ul(ctx.checksum_start), ul(ctx.checksum_end), ul(slot.address),
                    slot.symbol.c_str(), static_cast<int>(2 * slot.width), ul(value));
    }
}

} // namespace romlink
