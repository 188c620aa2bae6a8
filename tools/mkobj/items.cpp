/*
 * Encodes item lines onto an item_stream. add_items reads a statement's tokens one at a time, and
 * add_word dispatches each word as an objfmt item-table entry, a DBG_STRUCT_DEF member word, BYTES
 * or INT. put_item writes an item by its operand form and reports how many operand expressions it
 * announces. add_item adds that count to operands_due, so the items that follow are counted as
 * operands rather than as top-level items. Only top-level items switch the place (code, data or
 * common) and add the bytes they place to code_placed or data_placed.
 */
#include "tools/mkobj/items.h"

#include "host/bytes.h"
#include "objfmt/obj_reader.h"
#include "objfmt/obj_writer.h"
#include "tools/mkobj/debug_items.h"

namespace fixture {

namespace {

using place = item_stream::place;

using objfmt::item_kind;
using objfmt::item_row;
using objfmt::operand_form;

// Words of an item line that are not loader items: raw bytes, the shortest literal that holds
// a number, and the member specs of a DBG_STRUCT_DEF (with the member kind byte they write).
struct extra_word {
    const char* name;
    uint8_t member_kind;
};
constexpr const char* BYTES_WORD = "BYTES";
constexpr const char* INT_WORD = "INT";
// The second field is the member kind byte handed to put_member.
constexpr extra_word MEMBER_WORDS[] = {{"member", 1}, {"field", 2}, {"memberkind", 0}};

// The item words are the names of the item table.
const item_row* find_item(const std::string& word) {
    // Linear search by name; returns null for a word that is not in the table.
    for (const item_row& row : objfmt::item_table())
        if (word == row.name) return &row;
    return nullptr;
}

const extra_word* find_member_word(const std::string& word) {
    for (const extra_word& w : MEMBER_WORDS)
        if (word == w.name) return &w;
    return nullptr;
}

// Accepts NONE for 0, an operator_name spelling for 1..15, or a bare number 0..15. A quoted token
// never matches a name and cannot be read as a number.
uint8_t operator_number(token_reader& r) {
    const token& t = r.take("EXPR operator");
    for (uint8_t op = 0; op < 16; ++op)
        if (!t.quoted && t.text == (op == 0 ? "NONE" : objfmt::operator_name(op))) return op;
    int64_t v = 0;
    if (t.quoted || !parse_number(t.text, 0, 15, v))
        r.fail("EXPR needs an operator (ADD SUB MUL DIV MOD AND OR XOR RSH LSH NOT NEG HIGH "
               "LOW SEG, NONE or 0..15), not '" +
               t.text + "'");
    return uint8_t(v);
}

// Encodes one item by its operand form; returns what its operand says it places (ABSDATA's
// bytes, SPACE's count) and sets the operand expressions it announces.
uint32_t put_item(const item_row& row, token_reader& r, std::vector<uint8_t>& out,
                  uint32_t& expressions) {
    // This is the item's base code byte; the nibble forms add their operand to it.
    const uint8_t code = row.first;
    uint32_t by_operand = 0;
    switch (row.form) {
    case operand_form::NONE: out.push_back(code); break;
    case operand_form::NIBBLE:
        if (row.kind == item_kind::EXPR) {
            const uint8_t op = operator_number(r);
            objfmt::put_operator(out, static_cast<objfmt::expr_operator>(op));
            expressions = uint32_t(objfmt::operand_count(op));
        } else if (row.kind == item_kind::SMLNEG) {
            // SMLNEG maps -1..-16 onto nibbles 0..15, so -1 writes code+0 and -16 writes code+15.
            out.push_back(uint8_t(code + (-r.number(row.name, -16, -1) - 1)));
        } else {
            // The other nibble items add their 0..15 operand directly to the code.
            out.push_back(uint8_t(code + r.number(row.name, 0, 15)));
        }
        break;
    case operand_form::LITERAL: {
        std::vector<uint8_t> data = r.hex_bytes(row.name, 1);
        if (data.size() > 16)
            r.fail(std::string(row.name) + " takes 1..16 bytes, not " +
                   std::to_string(data.size()));
        objfmt::put_absdata(out, data.data(), data.size());
        // ABSDATA places exactly as many bytes as its literal holds, so the length is reported for
        // add_item.
        by_operand = uint32_t(data.size());
        break;
    }
    case operand_form::NUMBER12:
        if (row.kind == item_kind::MEDINT) {
            // MEDINT biases -2048..2047 onto 0..4095; for example, -1 is stored as 2047.
            objfmt::put_number12(out, code, uint32_t(r.number(row.name, -2048, 2047) + 2048));
        } else if (row.kind == item_kind::SPACE) {
            // SPACE stores the count minus one, so counts 1..NUMBER12_REACH fit and count 1 is
            // stored as 0. The full count is what it places.
            by_operand = uint32_t(r.number(row.name, 1, objfmt::NUMBER12_REACH));
            objfmt::put_number12(out, code, by_operand - 1);
        } else {
            objfmt::put_number12(out, code,
                                 uint32_t(r.number(row.name, 0, objfmt::NUMBER12_REACH - 1)));
        }
        break;
    case operand_form::U16:
        out.push_back(code);
        host::append_le16(
            out, uint32_t(r.number(row.name, row.kind == item_kind::LRGINT ? -32768 : 0, 0xFFFF)));
        break;
    case operand_form::U32:
        out.push_back(code);
        host::append_le32(out, uint32_t(r.number(row.name, -0x80000000LL, 0xFFFFFFFFLL)));
        break;
    case operand_form::FLAG: {
        const token& field = r.take("SEGREL field (dst or src)");
        if (field.text != "dst" && field.text != "src")
            r.fail("SEGREL needs dst or src, not '" + field.text + "'");
        // The distance must fit in 0..127, and the dst/src choice becomes the boolean passed to
        // put_segrel.
        int64_t back = r.number("SEGREL distance", 0, 127);
        objfmt::put_segrel(out, field.text == "dst", uint8_t(back));
        break;
    }
    case operand_form::DEBUG: put_debug_item(row, r, out); break;
    }
    // Other items flagged as taking an expression announce exactly one. EXPR has already set its
    // count from operand_count for its operator.
    if (row.expression && row.kind != item_kind::EXPR) expressions = 1;
    return by_operand;
}

// Bytes placed in COMMON are counted nowhere.
void place_bytes(item_stream& st, uint32_t n) {
    if (st.where == place::CODE) st.code_placed += n;
    if (st.where == place::DATA) st.data_placed += n;
}

// Counts an item read from the line: an operand of an earlier item, or at top level, where it
// places bytes and may switch the place.
bool take_slot(item_stream& st) {
    // Returns true at top level. Otherwise it consumes one of the operands still due and returns
    // false.
    if (st.operands_due == 0) return true;
    --st.operands_due;
    return false;
}

void add_item(const item_row& row, token_reader& r, item_stream& st) {
    const bool top = take_slot(st);
    uint32_t expressions = 0;
    const uint32_t by_operand = put_item(row, r, st.bytes, expressions);
    // The count is added only after this item has taken its own slot. For example, an item that
    // announces 1 followed by EXPR whose operator has operand_count 2 leaves 2 due, and the next
    // two items take those slots.
    st.operands_due += expressions;
    // An operand item neither switches the place nor places bytes.
    if (!top) return;
    if (row.kind == item_kind::USECODE) st.where = place::CODE;
    if (row.kind == item_kind::USEDATA) st.where = place::DATA;
    if (row.kind == item_kind::USECOMN) st.where = place::COMMON;
    // What the item places in a linked image; items the linker refuses place nothing.
    if (row.linked)
        place_bytes(st, row.placed == objfmt::PLACED_BY_OPERAND ? by_operand : row.placed);
}

void add_word(const std::string& word, token_reader& r, item_stream& st) {
    // The item table is searched first, so a table name takes precedence over member words and
    // BYTES.
    if (const item_row* row = find_item(word)) return add_item(*row, r, st);
    if (const extra_word* m = find_member_word(word)) {
        // Member words and BYTES still fill an operand slot, but they never place bytes or change
        // the place.
        take_slot(st);
        put_member(m->name, m->member_kind, r, st.bytes);
        return;
    }
    if (word == BYTES_WORD) {
        take_slot(st);
        std::vector<uint8_t> data = r.hex_bytes(BYTES_WORD, 0);
        st.bytes.insert(st.bytes.end(), data.begin(), data.end());
        return;
    }
    // Only INT reaches this point, because is_item_word admitted nothing else. put_int chooses the
    // literal and returns the byte count it places.
    const bool top = take_slot(st);
    const uint8_t placed =
        objfmt::put_int(st.bytes, r.number(INT_WORD, -0x80000000LL, 0xFFFFFFFFLL));
    if (top) place_bytes(st, placed);
}

bool is_item_word(const std::string& word) {
    // "?" is never an item word, even if the table had a row with that name.
    return word != "?" &&
           (find_item(word) || find_member_word(word) || word == BYTES_WORD || word == INT_WORD);
}

} // namespace

bool starts_items(const std::string& word) {
    return is_item_word(word);
}

// Every token that starts an item must be an item word. Operands are read by the same reader
// inside add_word, so the loop resumes at the next item word.
void add_items(const statement& s, item_stream& st) {
    token_reader r(s);
    while (!r.at_end()) {
        const token& t = r.take("item");
        if (t.quoted || !is_item_word(t.text)) r.fail("unknown item '" + t.text + "'");
        add_word(t.text, r, st);
    }
}

} // namespace fixture
