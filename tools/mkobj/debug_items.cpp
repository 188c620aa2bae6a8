#include "tools/mkobj/debug_items.h"

#include <cctype>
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
    out.insert(out.end(), text.begin(), text.begin() + base + 1);
    std::string rest = text.substr(base + 1);
    if (text[base] != ':') {
        if (!rest.empty()) r.fail("type '" + text + "' goes on after its base letter");
        return;
    }
    int64_t tag = 0;
    if (!parse_number(rest, 0, 0xFFFF, tag))
        r.fail("type '" + text + "' needs a tag number 0..65535 after ':'");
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
    using objfmt::item_kind;
    out.push_back(row.first);
    switch (row.kind) {
    case item_kind::DBG_BLOCK:
    case item_kind::DBG_SOURCE_LINE:
        host::append_be16(out, uint32_t(r.number(row.name, 0, 0xFFFF)));
        return;
    case item_kind::DBG_AUTO:
    case item_kind::DBG_ARG:
        put_name(out, r.name("name"));
        host::append_be16(out, uint32_t(r.number("frame offset", -32768, 0xFFFF)));
        put_type(r, out);
        return;
    case item_kind::DBG_REG:
    case item_kind::DBG_ARG_REG:
        put_name(out, r.name("name"));
        out.push_back(uint8_t(r.number("register number", 0, 255)));
        put_type(r, out);
        return;
    case item_kind::DBG_STATIC:
    case item_kind::DBG_FILE_STATIC:
        put_name(out, r.name("name"));
        host::append_be16(out, uint32_t(r.number("symbol number", 0, 0xFFFF)));
        put_type(r, out);
        return;
    case item_kind::DBG_GLOBAL:
        host::append_be16(out, uint32_t(r.number("symbol number", 0, 0xFFFF)));
        put_type(r, out);
        return;
    case item_kind::DBG_TYPEDEF:
        put_name(out, r.name("name"));
        put_type(r, out);
        return;
    case item_kind::DBG_STRUCT_TAG: put_name(out, r.name("name")); return;
    case item_kind::DBG_STRUCT_DEF:
        host::append_be16(out, uint32_t(r.number("tag number", 0, 0xFFFF)));
        host::append_be16(out, uint32_t(r.number("member count", 0, 0xFFFF)));
        host::append_be16(out, uint32_t(r.number("structure size", 0, 0xFFFF)));
        return;
    case item_kind::DBG_SOURCE_FILE:
        put_name(out, r.name("name"));
        host::append_be32(out, uint32_t(r.number("date", -0x80000000LL, 0xFFFFFFFFLL)));
        return;
    // No debug operands: the item byte alone.
    case item_kind::THEEND:
    case item_kind::UNASSIGNED_LOW:
    case item_kind::ABSDATA:
    case item_kind::EXPR:
    case item_kind::SMLINT:
    case item_kind::SMLNEG:
    case item_kind::MEDINT:
    case item_kind::LCLSYM:
    case item_kind::GBLSYM:
    case item_kind::SPACE:
    case item_kind::USECOMN:
    case item_kind::CODEREF:
    case item_kind::DATAREF:
    case item_kind::BSSREF:
    case item_kind::SEGREL:
    case item_kind::UNASSIGNED_CLASS:
    case item_kind::DATASEG:
    case item_kind::BEXPR:
    case item_kind::BREL:
    case item_kind::LRGINT:
    case item_kind::USECODE:
    case item_kind::USEDATA:
    case item_kind::STARTAD:
    case item_kind::LRGCODE:
    case item_kind::LRGDATA:
    case item_kind::INTJSR:
    case item_kind::WREL:
    case item_kind::LRGBSS:
    case item_kind::HUGINT:
    case item_kind::LEXPR:
    case item_kind::CODESEG:
    case item_kind::NLINE: return;
    }
}

} // namespace fixture
