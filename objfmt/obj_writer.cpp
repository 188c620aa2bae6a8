/*
 * Encodes items into an item stream and assembles whole object modules. lay_out_module appends the
 * item stream and both symbol tables after a zeroed header, in the chosen order, padding each part
 * to 4 bytes and noting where it starts. module_fits checks counts and length against the 16-bit
 * header fields. header_for converts the offsets to 4-byte units, and write_module writes that
 * header into the front only when everything fits.
 */
#include "objfmt/obj_writer.h"
#include "host/bytes.h"

#include <algorithm>
#include <cstring>

namespace objfmt {

namespace {

// Pads with zeros so the next part's offset divides exactly by 4 in header_for.
void pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4)
        out.push_back(0);
}

} // namespace

void put_symbol_record(std::vector<uint8_t>& out, const symbol_out& s, bool named) {
    out.push_back(s.kind);
    out.push_back(s.flags);
    host::append_le16(out, s.value & 0xFFFF);
    // Without SF_VALUE_HIGH only the low 16 bits of value are written.
    if (s.flags & SF_VALUE_HIGH) host::append_le16(out, s.value >> 16);
    if (s.flags & SF_CODE_COUNT) host::append_le16(out, s.code_count);
    if (s.flags & SF_DATA_COUNT) host::append_le16(out, s.data_count);
    if (named) {
        out.insert(out.end(), s.name.begin(), s.name.end());
        out.push_back(0);
    }
}

// The low nibble of n is ORed into the class byte and the next 8 bits form the second byte, so n =
// 0x123 gives cls|0x3, 0x12; bits above 12 are lost.
void set_number12(uint8_t* at, uint8_t cls, uint32_t n) {
    at[0] = uint8_t(cls | (n & 0x0F));
    at[1] = uint8_t(n >> 4);
}

void put_number12(std::vector<uint8_t>& out, uint8_t cls, uint32_t n) {
    out.resize(out.size() + 2);
    set_number12(&out[out.size() - 2], cls, n);
}

// Picks the shortest form, e.g. -5 gives SMLNEG+4 and 100 gives MEDINT holding 2148, since MEDINT
// biases -2048..2047 to 0..4095; HUGINT keeps only the low 32 bits.
uint8_t put_int(std::vector<uint8_t>& out, int64_t n) {
    if (n >= 0 && n <= 15) {
        out.push_back(uint8_t(item_byte(item_kind::SMLINT) + n));
    } else if (n >= -16 && n <= -1) {
        out.push_back(uint8_t(item_byte(item_kind::SMLNEG) + (-n - 1)));
    } else if (n >= -2048 && n <= 2047) {
        put_number12(out, item_byte(item_kind::MEDINT), uint32_t(n + 2048));
    } else if (n >= -32768 && n <= 32767) {
        put_item(out, item_kind::LRGINT);
        host::append_le16(out, uint32_t(n));
    } else {
        put_item(out, item_kind::HUGINT);
        host::append_le32(out, uint32_t(n));
        return 4;
    }
    return 2;
}

// The item byte carries the chunk length minus one, so 40 bytes become items of 16, 16 and 8; n of
// 0 writes nothing.
void put_absdata(std::vector<uint8_t>& out, const uint8_t* data, size_t n) {
    while (n > 0) {
        size_t k = std::min<size_t>(n, 16);
        out.push_back(uint8_t(item_byte(item_kind::ABSDATA) + k - 1));
        out.insert(out.end(), data, data + k);
        data += k;
        n -= k;
    }
}

void put_space(std::vector<uint8_t>& out, size_t n) {
    while (n > 0) {
        size_t k = std::min<size_t>(n, NUMBER12_REACH);
        // Each SPACE item stores its count minus one in the 12-bit number.
        put_number12(out, item_byte(item_kind::SPACE), uint32_t(k - 1));
        n -= k;
    }
}

module_layout lay_out_module(const module_out& m) {
    module_layout l;
    std::vector<uint8_t>& out = l.bytes;
    // The zeroed header area makes every recorded position count from the module start.
    out.assign(MODULE_HEADER_SIZE, 0);
    auto put_items = [&] {
        l.items_pos = out.size();
        out.insert(out.end(), m.items.begin(), m.items.end());
        pad4(out);
    };
    auto put_tables = [&] {
        l.named_pos = out.size();
        for (const symbol_out& s : m.named)
            put_symbol_record(out, s, true);
        pad4(out);
        l.locals_pos = out.size();
        for (const symbol_out& s : m.locals)
            put_symbol_record(out, s, false);
        pad4(out);
    };
    // tables_first only swaps the order of the parts; each recorded position follows wherever its
    // part lands.
    if (m.tables_first) {
        put_tables();
        put_items();
    } else {
        put_items();
        put_tables();
    }
    return l;
}

module_header header_for(const module_out& m, const module_layout& l) {
    module_header h;
    h.magic = m.magic;
    // Names longer than 8 bytes are cut; shorter ones leave the rest of module_name as
    // constructed.
    std::memcpy(h.module_name, m.name.data(), std::min<size_t>(m.name.size(), 8));
    h.code_size = m.code_size;
    h.data_size = m.data_size;
    h.bss_size = m.bss_size;
    h.named_count = uint16_t(m.named.size());
    h.local_count = uint16_t(m.locals.size());
    // Offsets are exact multiples of 4 because of pad4, e.g. items at byte 36 are stored as 9.
    h.items_pos = uint16_t(l.items_pos / 4);
    h.named_pos = uint16_t(l.named_pos / 4);
    h.locals_pos = uint16_t(l.locals_pos / 4);
    h.module_len = uint16_t(l.bytes.size() / 4);
    h.header_flags = m.header_flags;
    return h;
}

std::string module_fits(const module_out& m, const module_layout& l) {
    // The length field counts 4-byte units, so 65535 units is 262140 bytes.
    constexpr size_t MAX_BYTES = 0xFFFF * 4;
    if (m.named.size() > 0xFFFF)
        return std::to_string(m.named.size()) + " named symbol records are over 65535";
    if (m.locals.size() > 0xFFFF)
        return std::to_string(m.locals.size()) + " local symbol records are over 65535";
    // Every position lies below the total length, so this check covers the position fields too.
    if (l.bytes.size() > MAX_BYTES)
        return "module length " + std::to_string(l.bytes.size()) + " bytes is over " +
               std::to_string(MAX_BYTES);
    return {};
}

bool write_module(const module_out& m, std::vector<uint8_t>& bytes, std::string& why) {
    module_layout l = lay_out_module(m);
    why = module_fits(m, l);
    if (!why.empty()) return false;
    encode_module_header(header_for(m, l), l.bytes.data());
    // On failure the caller's bytes are never touched.
    bytes = std::move(l.bytes);
    return true;
}

} // namespace objfmt
