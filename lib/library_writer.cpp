#include "lib/library_writer.h"

#include <cstring>
#include <vector>

#include "host/bytes.h"

namespace lib {

namespace {

constexpr uint32_t MAX_UNITS = 0xFFFF; // offsets are 16-bit counts of 4-byte units
constexpr uint32_t HEADER_UNITS = objfmt::MODULE_HEADER_SIZE / 4;

void clear_block(library_writer& w) {
    std::memset(w.block, 0, sizeof w.block);
    host::put_le16(w.block, LIBRARY_MAGIC);
    w.cursor = 4;
}

bool write_bytes(library_writer& w, const void* p, size_t n) {
    w.end_pos += n;
    return w.out->write(p, n);
}

// Zero bytes up to the next multiple of 4. Modules and blocks are whole units, so this
// only guards the invariant.
bool pad_to_unit(library_writer& w) {
    static const unsigned char zeros[4] = {};
    size_t pad = (4 - w.end_pos % 4) % 4;
    return pad == 0 || write_bytes(w, zeros, pad);
}

// The buffer is full: link it to a new block placed at the current end of the output, write
// it over its placeholder, and start the new block there.
write_result start_next_block(library_writer& w) {
    w.block[w.cursor] = w.block[w.cursor + 1] = 0; // end mark
    if (!pad_to_unit(w)) return write_result::WRITE_FAILED;
    uint64_t next = w.end_pos / 4;
    if (next > MAX_UNITS) return write_result::TOO_BIG;
    host::put_le16(w.block + 2, static_cast<uint16_t>(next));
    if (!w.out->seek(w.block_pos) || !w.out->write(w.block, sizeof w.block) ||
        !w.out->seek(w.end_pos))
        return write_result::WRITE_FAILED;
    clear_block(w);
    w.block_pos = w.end_pos;
    return write_bytes(w, w.block, sizeof w.block) ? write_result::OK : write_result::WRITE_FAILED;
}

write_result enter_symbol(library_writer& w, const std::string& name, uint32_t module_unit) {
    if (w.cursor + name.size() > DIRECTORY_FIT_LIMIT) {
        write_result r = start_next_block(w);
        if (r != write_result::OK) return r;
    }
    host::put_le16(w.block + w.cursor, static_cast<uint16_t>(module_unit));
    std::memcpy(w.block + w.cursor + 2, name.data(), name.size());
    w.block[w.cursor + 2 + name.size()] = 0;
    w.cursor += name.size() + 3;
    return write_result::OK;
}

// The header as stored: a module whose symbol tables follow its item stream is re-laid with
// the tables directly after the header and the item stream after them.
objfmt::module_header stored_header(const objfmt::module_header& h) {
    objfmt::module_header out = h;
    const uint32_t n = h.module_len, s = h.named_pos, l = h.locals_pos, i = h.items_pos;
    if (s <= i) return out;
    out.named_pos = static_cast<uint16_t>(HEADER_UNITS);
    out.locals_pos = static_cast<uint16_t>(HEADER_UNITS + l - s);
    // The item stream keeps its distance from the header's end (none in compiler output).
    uint32_t items = i >= HEADER_UNITS ? i + n - s : HEADER_UNITS + n - s;
    out.items_pos = static_cast<uint16_t>(items);
    return out;
}

write_result write_module_bytes(library_writer& w, const objfmt::module_header& h,
                                objfmt::stream& in, uint64_t module_pos) {
    const size_t len = 4 * size_t(h.module_len);
    std::vector<unsigned char> body(len - objfmt::MODULE_HEADER_SIZE);
    if (!in.seek(module_pos + objfmt::MODULE_HEADER_SIZE) ||
        in.read(body.data(), body.size()) != body.size())
        return write_result::BAD_MODULE;

    unsigned char header[objfmt::MODULE_HEADER_SIZE];
    objfmt::encode_module_header(stored_header(h), header);
    if (!write_bytes(w, header, sizeof header) || !pad_to_unit(w))
        return write_result::WRITE_FAILED;
    bool ok;
    if (h.named_pos > h.items_pos) {
        size_t split = 4 * size_t(h.named_pos) - objfmt::MODULE_HEADER_SIZE;
        ok = write_bytes(w, body.data() + split, body.size() - split) &&
             write_bytes(w, body.data(), split);
    } else {
        ok = write_bytes(w, body.data(), body.size());
    }
    return ok && pad_to_unit(w) ? write_result::OK : write_result::WRITE_FAILED;
}

// Enters the module's directory names, read from its named symbol table where it lies in
// `in` (before any re-laying).
write_result enter_module_symbols(library_writer& w, const objfmt::module_header& h,
                                  objfmt::stream& in, uint64_t module_pos, uint32_t unit) {
    const uint64_t module_end = objfmt::part_pos(module_pos, h.module_len);
    if (!in.seek(objfmt::part_pos(module_pos, h.named_pos))) return write_result::BAD_MODULE;
    objfmt::table_rules rules;
    rules.names = {MAX_DIRECTORY_NAME, objfmt::name_end::NUL_ONLY};
    rules.end = module_end; // every record lies inside its module
    std::vector<objfmt::symbol_record> named;
    const bool whole =
        objfmt::read_symbol_table(in, h.named_count, true, named, rules) == objfmt::condition::OK;
    // The records before a cut are entered first: their own faults are the ones reported.
    for (const objfmt::symbol_record& rec : named) {
        if (!enters_directory(rec)) continue;
        if (rec.name_cut) return write_result::NAME_TOO_LONG;
        write_result r = enter_symbol(w, rec.name, unit);
        if (r != write_result::OK) return r;
    }
    return whole ? write_result::OK : write_result::BAD_MODULE;
}

} // namespace

bool enters_directory(const objfmt::symbol_record& rec) {
    if (!(rec.symbol_flags & objfmt::SF_GLOBAL)) return false;
    if (rec.kind != objfmt::KIND_UN) return true;
    return (rec.symbol_flags & objfmt::SF_DIRECTORY_DEF) && rec.value_low != 0;
}

write_result begin_library(library_writer& w, host::out_file& out) {
    w.out = &out;
    clear_block(w);
    w.block_pos = 0;
    w.end_pos = 0;
    return write_bytes(w, w.block, sizeof w.block) ? write_result::OK : write_result::WRITE_FAILED;
}

write_result add_module(library_writer& w, const objfmt::module_header& h, objfmt::stream& in,
                        uint64_t module_pos) {
    const uint32_t unit = static_cast<uint32_t>(w.end_pos / 4);
    if (uint64_t(unit) + h.module_len > MAX_UNITS) return write_result::TOO_BIG;
    // The header's parts must lie inside the module for it to be copied and re-laid.
    if (h.module_len < HEADER_UNITS || h.named_pos > h.module_len || h.items_pos > h.module_len ||
        (h.named_pos > h.items_pos && h.named_pos < HEADER_UNITS))
        return write_result::BAD_MODULE;

    write_result r = write_module_bytes(w, h, in, module_pos);
    if (r == write_result::OK) r = enter_module_symbols(w, h, in, module_pos, unit);
    if (r == write_result::OK && !in.seek(objfmt::part_pos(module_pos, h.module_len)))
        r = write_result::BAD_MODULE;
    return r;
}

bool finish_library(library_writer& w) {
    return w.out->seek(w.block_pos) && w.out->write(w.block, sizeof w.block) &&
           w.out->seek(w.end_pos);
}

} // namespace lib
