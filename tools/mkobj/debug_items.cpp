/*
 * Encodes the debug items of the description language as bytes. put_debug_item writes the item's
 * code byte, then walks the operand layout objfmt gives for its kind, reading each operand from
 * the token reader and writing 16-bit numbers big-endian, names followed by a NUL and type tokens
 * through put_type. A DBG_STRUCT_DEF writes only its three counts here; its members come as
 * separate member specs, each written by put_member.
 */
#include "tools/mkobj/debug_items.h"

#include <cstring>

#include "host/bytes.h"
#include "objfmt/obj_reader.h"

namespace fixture {

namespace {

void put_name(std::vector<uint8_t>& out, const std::string& name) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
}

// A type token: modifier bytes, the base letter, and after a ':' base its tag number (u16 BE).
void put_type(token_reader& r, std::vector<uint8_t>& out) {
    const std::string text = r.take("TYPE").text;
    size_t base = text.find_first_of(objfmt::TYPE_BASE_LETTERS);
    if (base == std::string::npos)
        r.fail("type '" + text + "' has no base letter (one of cCiIlLfdv:)");
    // Modifiers and the base letter are copied byte for byte, so "**c" becomes 2a 2a 63.
    out.insert(out.end(), text.begin(), text.begin() + base + 1);
    std::string rest = text.substr(base + 1);
    if (text[base] != ':') {
        if (!rest.empty()) r.fail("type '" + text + "' goes on after its base letter");
        return;
    }
    int64_t tag = 0;
    if (!parse_number(rest, 0, 0xFFFF, tag))
        r.fail("type '" + text + "' needs a tag number 0..65535 after ':'");
    // After a ':' base the tag follows big-endian: "*:0x201" gives 2a 3a 02 01.
    host::append_be16(out, static_cast<uint32_t>(tag));
}

} // namespace

void put_member(const char* what, uint8_t member_kind, token_reader& r, std::vector<uint8_t>& out) {
    if (std::strcmp(what, "memberkind") == 0)
        member_kind = uint8_t(r.number("member kind", 0, 255));
    out.push_back(member_kind);
    put_name(out, r.name("member name"));
    host::append_be16(out, uint32_t(r.number("member offset", 0, 0xFFFF)));
    if (std::strcmp(what, "field") == 0) {
        out.push_back(uint8_t(r.number("bit position", 0, 255)));
        out.push_back(uint8_t(r.number("bit width", 0, 255)));
    }
    put_type(r, out);
}

void put_debug_item(const objfmt::item_row& row, token_reader& r, std::vector<uint8_t>& out) {
    using objfmt::debug_operand;
    out.push_back(row.first);
    const objfmt::debug_layout& layout = objfmt::debug_layout_of(row.kind);
    for (uint8_t k = 0; k < layout.count; ++k) {
        switch (layout.operands[k]) {
        case debug_operand::NUMBER:
            host::append_be16(out, uint32_t(r.number(row.name, 0, 0xFFFF)));
            break;
        case debug_operand::SYMBOL:
            host::append_be16(out, uint32_t(r.number("symbol number", 0, 0xFFFF)));
            break;
        case debug_operand::NAME: put_name(out, r.name("name")); break;
        case debug_operand::FRAME:
            // The range admits negative frame offsets, written as their 16-bit two's complement:
            // -4 gives ff fc.
            host::append_be16(out, uint32_t(r.number("frame offset", -32768, 0xFFFF)));
            break;
        case debug_operand::REG: out.push_back(uint8_t(r.number("register number", 0, 255))); break;
        case debug_operand::TYPE: put_type(r, out); break;
        case debug_operand::STRUCT: // the members follow as member specs
            host::append_be16(out, uint32_t(r.number("tag number", 0, 0xFFFF)));
            host::append_be16(out, uint32_t(r.number("member count", 0, 0xFFFF)));
            host::append_be16(out, uint32_t(r.number("structure size", 0, 0xFFFF)));
            break;
        case debug_operand::DATE:
            // Signed and unsigned 32-bit values are both accepted; their low 32 bits are written
            // big-endian.
            host::append_be32(out, uint32_t(r.number("date", -0x80000000LL, 0xFFFFFFFFLL)));
            break;
        }
    }
}

} // namespace fixture
