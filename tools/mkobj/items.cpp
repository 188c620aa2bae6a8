#include "tools/mkobj/items.h"

#include "objfmt/obj_reader.h"
#include "objfmt/obj_writer.h"
#include "tools/mkobj/debug_items.h"

namespace fixture {

namespace {

using place = item_stream::place;

// How an item's operands are written.
enum class form {
    SINGLE,     // the item byte alone
    TWELVE_BIT, // item byte | low nibble, then the high byte of a 12-bit number
    U16,        // item byte, u16 LE
    TAKES_EXPR, // item byte, then one operand expression
    DEBUG,      // a debug item or a member spec of DBG_STRUCT_DEF
    SPECIAL,    // its own rule in add_item
};

struct item_def {
    const char* name;
    form how;
    uint8_t code;
    uint8_t placed; // bytes the item places at top level
};

constexpr item_def ITEMS[] = {
    {"THEEND", form::SINGLE, objfmt::THEEND, 0},
    {"DATASEG", form::SINGLE, objfmt::DATASEG, 0},
    {"USECODE", form::SINGLE, objfmt::USECODE, 0},
    {"USEDATA", form::SINGLE, objfmt::USEDATA, 0},
    {"INTJSR", form::SINGLE, objfmt::INTJSR, 0},
    {"CODESEG", form::SINGLE, objfmt::CODESEG, 0},
    {"NLINE", form::SINGLE, objfmt::NLINE, 0},
    {"LCLSYM", form::TWELVE_BIT, 0x60, 2},
    {"GBLSYM", form::TWELVE_BIT, 0x70, 2},
    {"USECOMN", form::TWELVE_BIT, 0x90, 0},
    {"CODEREF", form::TWELVE_BIT, 0xA0, 2},
    {"DATAREF", form::TWELVE_BIT, 0xB0, 2},
    {"BSSREF", form::TWELVE_BIT, 0xC0, 2},
    {"LRGCODE", form::U16, objfmt::LRGCODE, 2},
    {"LRGDATA", form::U16, objfmt::LRGDATA, 2},
    {"LRGBSS", form::U16, objfmt::LRGBSS, 2},
    {"BEXPR", form::TAKES_EXPR, objfmt::BEXPR, 1},
    {"BREL", form::TAKES_EXPR, objfmt::BREL, 1},
    {"WREL", form::TAKES_EXPR, objfmt::WREL, 2},
    {"LEXPR", form::TAKES_EXPR, objfmt::LEXPR, 4},
    {"STARTAD", form::TAKES_EXPR, objfmt::STARTAD, 0},
    {"ABSDATA", form::SPECIAL, 0x10, 0},
    {"BYTES", form::SPECIAL, 0, 0},
    {"EXPR", form::SPECIAL, 0x20, 2},
    {"SMLINT", form::SPECIAL, 0x30, 2},
    {"SMLNEG", form::SPECIAL, 0x40, 2},
    {"MEDINT", form::SPECIAL, 0x50, 2},
    {"SPACE", form::SPECIAL, 0x80, 0},
    {"SEGREL", form::SPECIAL, 0xD0, 2},
    {"LRGINT", form::SPECIAL, objfmt::LRGINT, 2},
    {"HUGINT", form::SPECIAL, objfmt::HUGINT, 4},
    {"INT", form::SPECIAL, 0, 0},
    {"DBG_BLOCK", form::DEBUG, objfmt::DBG_BLOCK, 0},
    {"DBG_AUTO", form::DEBUG, objfmt::DBG_AUTO, 0},
    {"DBG_ARG", form::DEBUG, objfmt::DBG_ARG, 0},
    {"DBG_REG", form::DEBUG, objfmt::DBG_REG, 0},
    {"DBG_ARG_REG", form::DEBUG, objfmt::DBG_ARG_REG, 0},
    {"DBG_STATIC", form::DEBUG, objfmt::DBG_STATIC, 0},
    {"DBG_FILE_STATIC", form::DEBUG, objfmt::DBG_FILE_STATIC, 0},
    {"DBG_GLOBAL", form::DEBUG, objfmt::DBG_GLOBAL, 0},
    {"DBG_TYPEDEF", form::DEBUG, objfmt::DBG_TYPEDEF, 0},
    {"DBG_STRUCT_TAG", form::DEBUG, objfmt::DBG_STRUCT_TAG, 0},
    {"DBG_STRUCT_DEF", form::DEBUG, objfmt::DBG_STRUCT_DEF, 0},
    {"DBG_SOURCE_FILE", form::DEBUG, objfmt::DBG_SOURCE_FILE, 0},
    {"DBG_SOURCE_LINE", form::DEBUG, objfmt::DBG_SOURCE_LINE, 0},
    {"member", form::DEBUG, 1, 0},
    {"field", form::DEBUG, 2, 0},
    {"memberkind", form::DEBUG, 0, 0},
};

constexpr const char* OPERATORS[] = {"NONE", "ADD", "SUB", "MUL", "DIV", "MOD",  "AND", "OR",
                                     "XOR",  "RSH", "LSH", "NOT", "NEG", "HIGH", "LOW", "SEG"};

const item_def* find_item(const std::string& word) {
    for (const item_def& d : ITEMS)
        if (word == d.name) return &d;
    return nullptr;
}

uint8_t operator_number(token_reader& r) {
    const token& t = r.take("EXPR operator");
    for (uint8_t op = 0; op < 16; ++op)
        if (!t.quoted && t.text == OPERATORS[op]) return op;
    int64_t v = 0;
    if (t.quoted || !parse_number(t.text, 0, 15, v))
        r.fail("EXPR needs an operator (ADD SUB MUL DIV MOD AND OR XOR RSH LSH NOT NEG HIGH "
               "LOW SEG, NONE or 0..15), not '" +
               t.text + "'");
    return uint8_t(v);
}

// Encodes one item; returns the bytes it places when it stands at top level and adds the
// operand expressions it announces to `operands`.
uint32_t put_special(const item_def& d, token_reader& r, std::vector<uint8_t>& out,
                     uint32_t& operands) {
    const std::string name = d.name;
    if (name == "ABSDATA") {
        std::vector<uint8_t> data = r.hex_bytes("ABSDATA", 1);
        if (data.size() > 16)
            r.fail("ABSDATA takes 1..16 bytes, not " + std::to_string(data.size()));
        out.push_back(uint8_t(0x10 + data.size() - 1));
        out.insert(out.end(), data.begin(), data.end());
        return uint32_t(data.size());
    }
    if (name == "BYTES") {
        std::vector<uint8_t> data = r.hex_bytes("BYTES", 0);
        out.insert(out.end(), data.begin(), data.end());
        return 0;
    }
    if (name == "EXPR") {
        uint8_t op = operator_number(r);
        out.push_back(uint8_t(0x20 + op));
        operands += objfmt::operand_count(op);
        return 2;
    }
    if (name == "SMLINT") {
        out.push_back(uint8_t(0x30 + r.number("SMLINT", 0, 15)));
    } else if (name == "SMLNEG") {
        out.push_back(uint8_t(0x40 + (-r.number("SMLNEG", -16, -1) - 1)));
    } else if (name == "MEDINT") {
        objfmt::put_number12(out, 0x50, uint32_t(r.number("MEDINT", -2048, 2047) + 2048));
    } else if (name == "SPACE") {
        int64_t n = r.number("SPACE", 1, 4096);
        objfmt::put_number12(out, 0x80, uint32_t(n - 1));
        return uint32_t(n);
    } else if (name == "SEGREL") {
        const token& field = r.take("SEGREL field (dst or src)");
        if (field.text != "dst" && field.text != "src")
            r.fail("SEGREL needs dst or src, not '" + field.text + "'");
        int64_t back = r.number("SEGREL distance", 0, 127);
        out.push_back(0xD0);
        out.push_back(uint8_t((field.text == "dst" ? 0x80 : 0) + back));
        operands += 1;
    } else if (name == "LRGINT") {
        out.push_back(d.code);
        put_u16_le(out, uint32_t(r.number("LRGINT", -32768, 0xFFFF)));
    } else if (name == "HUGINT") {
        out.push_back(d.code);
        put_u32_le(out, uint32_t(r.number("HUGINT", -0x80000000LL, 0xFFFFFFFFLL)));
    } else if (name == "INT") {
        return objfmt::put_int(out, r.number("INT", -0x80000000LL, 0xFFFFFFFFLL));
    }
    return d.placed;
}

void place_bytes(item_stream& st, uint32_t n) {
    if (st.where == place::CODE) st.code_placed += n;
    if (st.where == place::DATA) st.data_placed += n;
}

void add_item(const item_def& d, token_reader& r, item_stream& st) {
    bool top = st.operands_due == 0;
    if (!top) --st.operands_due;
    uint32_t placed = d.placed;
    switch (d.how) {
    case form::SINGLE: st.bytes.push_back(d.code); break;
    case form::TWELVE_BIT:
        objfmt::put_number12(st.bytes, d.code, uint32_t(r.number(d.name, 0, 4095)));
        break;
    case form::U16:
        st.bytes.push_back(d.code);
        put_u16_le(st.bytes, uint32_t(r.number(d.name, 0, 0xFFFF)));
        break;
    case form::TAKES_EXPR:
        st.bytes.push_back(d.code);
        st.operands_due += 1;
        break;
    case form::DEBUG: put_debug_item(d.name, d.code, r, st.bytes); break;
    case form::SPECIAL: placed = put_special(d, r, st.bytes, st.operands_due); break;
    }
    if (!top) return;
    if (d.code == objfmt::USECODE && d.how == form::SINGLE) st.where = place::CODE;
    if (d.code == objfmt::USEDATA && d.how == form::SINGLE) st.where = place::DATA;
    if (d.how == form::TWELVE_BIT && d.code == 0x90) st.where = place::COMMON;
    place_bytes(st, placed);
}

} // namespace

bool starts_items(const std::string& word) {
    return find_item(word) != nullptr;
}

void add_items(const statement& s, item_stream& st) {
    token_reader r(s);
    while (!r.at_end()) {
        const token& t = r.take("item");
        const item_def* d = t.quoted ? nullptr : find_item(t.text);
        if (!d) r.fail("unknown item '" + t.text + "'");
        add_item(*d, r, st);
    }
}

} // namespace fixture
