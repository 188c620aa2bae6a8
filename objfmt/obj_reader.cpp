/*
 * Decodes object modules from a stream: little- and big-endian primitives and names, the 36-byte
 * header, the named and local symbol tables, loader items, prefix-form operand expressions and the
 * operands of debug items. Each item byte is classified through item_row_of, so read_item,
 * read_node and read_value agree on which bytes follow it. Each reader reports a stream that ends
 * too soon as false or END_OF_FILE. read_module_header and load_symbol_tables seek for themselves.
 * read_item, read_expression and read_debug_item read from wherever the stream stands, so a caller
 * reads an item, then its operands_follow expressions, in that order, to stay in step.
 */
#include "objfmt/obj_reader.h"

#include <climits>
#include <cstring>

#include "host/bytes.h"

namespace objfmt {

// ---- primitives ----

bool get_u8(stream& in, uint8_t& v) {
    // A negative get() marks the end of the stream; v is then left untouched.
    int c = in.get();
    if (c < 0) return false;
    v = static_cast<uint8_t>(c);
    return true;
}

bool get_u16_le(stream& in, uint16_t& v) {
    unsigned char b[2];
    if (in.read(b, 2) != 2) return false;
    v = host::get_le16(b);
    return true;
}

bool get_u16_be(stream& in, uint16_t& v) {
    unsigned char b[2];
    if (in.read(b, 2) != 2) return false;
    v = host::get_be16(b);
    return true;
}

bool get_u32_le(stream& in, uint32_t& v) {
    unsigned char b[4];
    if (in.read(b, 4) != 4) return false;
    v = host::get_le32(b);
    return true;
}

bool get_number12(stream& in, uint8_t item_byte, uint16_t& v) {
    uint8_t b;
    if (!get_u8(in, b)) return false;
    // The byte supplies the high eight bits and the item byte's nibble the low four. Item byte
    // 0x73 followed by 0x05 gives 16 * 5 + 3 = 83, and the largest value, 16 * 255 + 15 = 4095,
    // stays within NUMBER12_REACH.
    v = static_cast<uint16_t>(16 * b + (item_byte & 0x0F));
    return true;
}

bool read_name(stream& in, std::string& name, name_rules rules, bool* cut) {
    name.clear();
    if (cut) *cut = false;
    for (;;) {
        int c = in.get();
        if (c < 0) return false;
        if (c == 0) return true;
        // The ending high-bit byte has already been consumed by get(), so it is not stored and the
        // next read starts after it.
        if (c >= 0x80 && rules.end == name_end::NUL_OR_HIGH_BIT) return true;
        // Characters beyond the limit are still read so that the stream ends up past the
        // terminator. On a premature end the partial name is left in `name`.
        if (name.size() < rules.limit)
            name.push_back(static_cast<char>(c));
        else if (cut)
            *cut = true;
    }
}

// ---- header ----

std::string module_name_text(const module_header& h) {
    // strnlen bounded by the field size takes a name that fills all 8 bytes without a NUL as
    // exactly 8 characters.
    return std::string(h.module_name, strnlen(h.module_name, sizeof h.module_name));
}

bool magic_accepted(uint16_t magic, unsigned accepted) {
    switch (magic) {
    case MAGIC_SMALL_CODE: return accepted & ACCEPT_SMALL;
    case MAGIC_LARGE_CODE: return accepted & ACCEPT_LARGE;
    case MAGIC_THIRD_KIND: return accepted & ACCEPT_THIRD;
    default: return false;
    }
}

// Field offsets are magic 0, name 2..9, the three sizes 10/14/18, the counts 22/24, the part
// positions 26/28/30, the length 32 and the flags 34. The last word ends at 36, and
// encode_module_header writes the same offsets, so the two functions round-trip.
void decode_module_header(const unsigned char b[MODULE_HEADER_SIZE], module_header& h) {
    h.magic = host::get_le16(b);
    std::memcpy(h.module_name, b + 2, 8);
    h.code_size = host::get_le32(b + 10);
    h.data_size = host::get_le32(b + 14);
    h.bss_size = host::get_le32(b + 18);
    h.named_count = host::get_le16(b + 22);
    h.local_count = host::get_le16(b + 24);
    h.items_pos = host::get_le16(b + 26);
    h.named_pos = host::get_le16(b + 28);
    h.locals_pos = host::get_le16(b + 30);
    h.module_len = host::get_le16(b + 32);
    h.header_flags = host::get_le16(b + 34);
}

void encode_module_header(const module_header& h, unsigned char b[MODULE_HEADER_SIZE]) {
    host::put_le16(b, h.magic);
    std::memcpy(b + 2, h.module_name, 8);
    host::put_le32(b + 10, h.code_size);
    host::put_le32(b + 14, h.data_size);
    host::put_le32(b + 18, h.bss_size);
    host::put_le16(b + 22, h.named_count);
    host::put_le16(b + 24, h.local_count);
    host::put_le16(b + 26, h.items_pos);
    host::put_le16(b + 28, h.named_pos);
    host::put_le16(b + 30, h.locals_pos);
    host::put_le16(b + 32, h.module_len);
    host::put_le16(b + 34, h.header_flags);
}

condition read_module_header(stream& in, uint64_t module_pos, unsigned accepted, module_header& h,
                             header_status* status) {
    // The buffer is zeroed so that bytes which never arrived decode as zero. A failed seek counts
    // as 0 bytes and so as SHORT.
    unsigned char b[MODULE_HEADER_SIZE] = {};
    header_status st;
    st.bytes = in.seek(module_pos) ? in.read(b, sizeof b) : 0;
    decode_module_header(b, h);
    // SHORT is tested first so that a partly read magic is never taken as a directory or a module.
    if (st.bytes != sizeof b)
        st.found = header_found::SHORT;
    else if (h.magic == LIBRARY_MAGIC)
        st.found = header_found::DIRECTORY;
    else if (magic_accepted(h.magic, accepted))
        st.found = header_found::MODULE;
    else
        st.found = header_found::NOT_ACCEPTED;
    if (status) *status = st;
    return st.found == header_found::MODULE ? condition::OK : condition::NOT_OBJECT;
}

// ---- symbol records ----

namespace {

// A record's 4 fixed bytes and the optional words its flags announce.
bool read_fixed_part(stream& in, symbol_record& rec) {
    // The record is reset so that a word the flags do not announce reads as zero.
    rec = symbol_record{};
    if (!get_u8(in, rec.kind) || !get_u8(in, rec.symbol_flags) || !get_u16_le(in, rec.value_low))
        return false;
    // The optional words are read in the fixed order 0x10, 0x04, 0x20; another order would misread
    // every later record.
    if ((rec.symbol_flags & SF_VALUE_HIGH) && !get_u16_le(in, rec.value_high)) return false;
    if ((rec.symbol_flags & SF_CODE_COUNT) && !get_u16_le(in, rec.code_reloc_count)) return false;
    if ((rec.symbol_flags & SF_DATA_COUNT) && !get_u16_le(in, rec.data_reloc_count)) return false;
    return true;
}

} // namespace

condition read_symbol_table(stream& in, unsigned count, bool named,
                            std::vector<symbol_record>& records, const table_rules& rules) {
    records.clear();
    records.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        symbol_record rec;
        if (!read_fixed_part(in, rec)) return condition::END_OF_FILE;
        // A record whose name the stream's end cut is kept only when keep_cut_name asks for it;
        // the table then ends as cut.
        if (named && !read_name(in, rec.name, rules.names, &rec.name_cut)) {
            if (rules.keep_cut_name) records.push_back(std::move(rec));
            return condition::END_OF_FILE;
        }
        // The bound is checked once the whole record has been read. A record that ends past
        // rules.end is dropped and the table counts as cut.
        if (in.tell() > rules.end) return condition::END_OF_FILE;
        records.push_back(std::move(rec));
    }
    return condition::OK;
}

condition load_symbol_tables(stream& in, uint64_t module_pos, const module_header& h,
                             symbol_tables& tables, name_rules rules) {
    tables.named.clear();
    tables.locals.clear();
    // Only the name rules are set, so `end` stays UINT64_MAX and keep_cut_name stays false:
    // neither table is bounded here.
    const table_rules table{rules};
    // The position is in 4-byte units, so a named_pos of 10 seeks to module_pos + 40.
    if (!in.seek(part_pos(module_pos, h.named_pos))) return condition::END_OF_FILE;
    condition c = read_symbol_table(in, h.named_count, true, tables.named, table);
    if (c != condition::OK) return c;
    // The locals are read only after the named table read whole. A cut named table returns before
    // the local table is touched.
    if (!in.seek(part_pos(module_pos, h.locals_pos))) return condition::END_OF_FILE;
    return read_symbol_table(in, h.local_count, false, tables.locals, table);
}

// ---- loader items ----

namespace {

// The operand bytes of the value forms, the same whether the item stands at top level or
// inside an expression: `number` for the 12-bit forms, `value` for the literals and offsets.
condition read_value(stream& in, uint8_t code, const item_row& row, uint16_t& number,
                     int32_t& value) {
    const uint8_t n = code & 0x0F;
    switch (row.form) {
    case operand_form::NIBBLE:
        if (row.kind == item_kind::SMLINT) value = n;
        // SMLNEG maps nibble 0 to -1 and nibble 15 to -16.
        if (row.kind == item_kind::SMLNEG) value = -(n + 1);
        return condition::OK;
    case operand_form::NUMBER12:
        if (!get_number12(in, code, number)) return condition::END_OF_FILE;
        // MEDINT centres the 12-bit number, giving -2048..2047; number 4095 gives 2047 and 0 gives
        // -2048.
        if (row.kind == item_kind::MEDINT) value = number - 2048;
        return condition::OK;
    case operand_form::U16: {
        uint16_t w;
        if (!get_u16_le(in, w)) return condition::END_OF_FILE;
        // Only LRGINT sign-extends its word: 0xFFFF is -1 for LRGINT and 65535 for the other word
        // forms.
        value = row.kind == item_kind::LRGINT ? static_cast<int16_t>(w) : static_cast<int32_t>(w);
        return condition::OK;
    }
    case operand_form::U32: {
        uint32_t v;
        if (!get_u32_le(in, v)) return condition::END_OF_FILE;
        value = static_cast<int32_t>(v);
        return condition::OK;
    }
    // These forms carry no value here: NONE reads nothing, and read_item handles LITERAL and FLAG
    // itself before calling.
    case operand_form::NONE:
    case operand_form::LITERAL:
    case operand_form::FLAG:
    case operand_form::DEBUG: return condition::OK;
    }
    return condition::OK;
}

} // namespace

condition read_item(stream& in, loader_item& item) {
    // Every field is reset so that nothing from a previous item survives into one that does not
    // set it.
    item = loader_item{};
    item.item_pos = in.tell();
    if (!get_u8(in, item.code)) return condition::END_OF_FILE;
    item.nibble = item.code & 0x0F;
    const item_row& row = item_row_of(item.code);
    item.kind = row.kind;
    if (row.form == operand_form::LITERAL) {
        // ABSDATA's nibble + 1 gives 1..16 bytes, which always fits data[16].
        item.data_len = static_cast<uint8_t>(item.nibble + 1);
        if (in.read(item.data, item.data_len) != item.data_len) return condition::END_OF_FILE;
    } else if (row.form == operand_form::FLAG) {
        if (!get_u8(in, item.segrel_byte)) return condition::END_OF_FILE;
    } else if (read_value(in, item.code, row, item.number, item.value) != condition::OK) {
        return condition::END_OF_FILE;
    }
    // EXPR takes its count from the operator nibble, so 0x21 (ADD) takes two expressions and 0x2B
    // (NOT) takes one. Every other expression item takes one.
    if (row.expression)
        item.operands_follow =
            static_cast<uint8_t>(row.kind == item_kind::EXPR ? operand_count(item.nibble) : 1);
    return condition::OK;
}

size_t read_literal_run(stream& in, std::span<uint8_t> out) {
    // Only bytes the stream has already read ahead are examined, so this never waits on or reads
    // from the file itself.
    const std::span<const unsigned char> ahead = in.buffered();
    size_t used = 0, placed = 0;
    constexpr size_t MOST = 16; // the longest item's data
    const uint8_t absdata = item_byte(item_kind::ABSDATA) >> 4;
    while (used < ahead.size() && (ahead[used] >> 4) == absdata) {
        const size_t n = (ahead[used] & 0x0F) + 1u;
        // The run stops at an item that is not whole in the read-ahead or has no room in `out`,
        // leaving that item for read_item. For the bytes 0x12 a b c 0x10 d, the first item places
        // 3 bytes and uses 4, and the second places 1 and uses 2, for 4 placed and 6 used.
        if (used + 1 + n > ahead.size() || placed + n > out.size()) break;
        // Sixteen bytes whatever the item holds where there is room for them, one move
        // instead of a copy of varying length; the bytes past its own are the next item's
        // to overwrite, or lie beyond what is returned.
        if (used + 1 + MOST <= ahead.size() && placed + MOST <= out.size())
            std::memcpy(out.data() + placed, ahead.data() + used + 1, MOST);
        else
            std::memcpy(out.data() + placed, ahead.data() + used + 1, n);
        used += 1 + n;
        placed += n;
    }
    // The skip comes after the loop, so the stream moves only past the whole items whose data went
    // to `out`.
    in.skip(used);
    return placed;
}

const char* item_name(uint8_t code) {
    return item_row_of(code).name;
}

// ---- operand expressions ----

namespace {

// Reads the bytes of one node, and how many child expressions follow it.
condition read_node(stream& in, expr_node& node, expression_mode mode) {
    uint8_t c;
    if (!get_u8(in, c)) return condition::END_OF_FILE;
    node.code = c;
    const item_row& row = item_row_of(c);
    node.item = row.kind;
    // An operator node has no operand bytes of its own; its children follow as separate nodes.
    if (row.kind == item_kind::EXPR) {
        node.kind = node_kind::OPERATOR;
        node.op = c & 0x0F;
        node.operands = static_cast<uint8_t>(operand_count(node.op));
    } else if (row.kind == item_kind::LEXPR) {
        node.kind = node_kind::LONG_CONTEXT;
        node.operands = 1;
    } else if (row.value) {
        if (read_value(in, c, row, node.number, node.value) != condition::OK)
            return condition::END_OF_FILE;
    } else {
        node.kind = node_kind::BAD;
        if (mode == expression_mode::DUMP && row.kind == item_kind::SEGREL) {
            uint8_t s;
            if (!get_u8(in, s)) return condition::END_OF_FILE;
            node.segrel = true;
            node.number = s;
            node.operands = 1;
        } else if (mode == expression_mode::DUMP && c >= item_byte(item_kind::DATASEG) &&
                   row.kind != item_kind::DATASEG && row.kind != item_kind::CODESEG) {
            if (!get_u16_be(in, node.word)) return condition::END_OF_FILE;
            node.has_word = true;
        }
    }
    // The position is taken after any operand bytes, so for a dump-mode BAD node it lies after the
    // word or the flag byte.
    node.pos = in.tell();
    return condition::OK;
}

} // namespace

condition read_expression(stream& in, expression& expr, expression_mode mode) {
    expr.nodes.clear();
    bool bad = false;
    // Prefix form read without recursion: `pending` holds, for each open node, how many of
    // its operands are still to come and at which depth they stand, so nesting is limited
    // only by the file.
    struct open_node {
        int remaining;
        uint32_t child_depth;
    };
    std::vector<open_node> pending;
    do {
        expr_node node;
        // A node stands at the depth that the innermost open node gave its children, or 0 for the
        // root.
        node.depth = pending.empty() ? 0 : pending.back().child_depth;
        condition c = read_node(in, node, mode);
        // On a cut stream, the nodes read so far remain in expr.nodes.
        if (c != condition::OK) return c;
        if (node.kind == node_kind::BAD) bad = true;
        expr.nodes.push_back(node);
        if (node.operands > 0) {
            // The children of a dump-mode SEGREL node restart at depth 0, as the dump tool shows
            // them.
            uint32_t child_depth = node.segrel ? 0 : node.depth + 1;
            pending.push_back({node.operands, child_depth});
            continue;
        }
        // A leaf completes one operand of the innermost open node, and each node whose last
        // operand is now done closes in turn. For ADD, SMLINT, NEG, SMLINT, the second SMLINT
        // closes NEG and then ADD, which empties `pending` and ends the loop.
        while (!pending.empty() && --pending.back().remaining == 0)
            pending.pop_back();
    } while (!pending.empty());
    // A BAD node is read as a leaf and reading goes on, so the whole expression is consumed before
    // BAD_OPERAND is reported.
    return bad ? condition::BAD_OPERAND : condition::OK;
}

const char* operator_name(uint8_t op) {
    static const char* const names[16] = {"",    "ADD", "SUB", "MUL", "DIV", "MOD",  "AND", "OR",
                                          "XOR", "RSH", "LSH", "NOT", "NEG", "HIGH", "LOW", "SEG"};
    // Masking to the low nibble keeps any byte within the 16 names.
    return names[op & 0x0F];
}

bool apply_operator(uint8_t op, int32_t a, int32_t b, int32_t& result) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    // Only the low 16 bits of b count as the shift: b = 0x10020 gives 32.
    const unsigned count = ub & 0xFFFF;
    if (op > static_cast<uint8_t>(expr_operator::SEG)) return false;
    switch (static_cast<expr_operator>(op)) {
    // Wrapping operations go through unsigned values so that overflow stays defined.
    case expr_operator::ADD: result = static_cast<int32_t>(ua + ub); return true;
    case expr_operator::SUB: result = static_cast<int32_t>(ua - ub); return true;
    case expr_operator::MUL: result = static_cast<int32_t>(ua * ub); return true;
    case expr_operator::DIV:
        if (b == 0)
            result = 0;
        else if (a == INT32_MIN && b == -1)
            result = INT32_MIN;
        else
            result = a / b;
        return true;
    case expr_operator::MOD:
        // A divisor of -1 gives 0 directly, so INT32_MIN % -1 is never evaluated.
        if (b == 0)
            result = a;
        else if (b == -1)
            result = 0;
        else
            result = a % b;
        return true;
    case expr_operator::AND: result = a & b; return true;
    case expr_operator::OR: result = a | b; return true;
    case expr_operator::XOR: result = a ^ b; return true;
    case expr_operator::RSH:
        if (count >= 32)
            result = a < 0 ? -1 : 0;
        else
            result = static_cast<int32_t>(a < 0 ? ~(~ua >> count) : ua >> count);
        return true;
    case expr_operator::LSH:
        result = count >= 32 ? 0 : static_cast<int32_t>(ua << count);
        return true;
    case expr_operator::NOT: result = ~a; return true;
    // Negation is done in unsigned arithmetic, so INT32_MIN maps to itself.
    case expr_operator::NEG: result = static_cast<int32_t>(0u - ua); return true;
    case expr_operator::SEG: {
        uint16_t r = 0;
        // Bit i moves to bit 15 - i: a = 1 gives 0x8000, which sign-extends to -32768.
        for (int i = 0; i < 16; ++i)
            if (ua & (1u << i)) r |= static_cast<uint16_t>(1u << (15 - i));
        result = static_cast<int16_t>(r);
        return true;
    }
    case expr_operator::NONE:
    case expr_operator::HIGH:
    case expr_operator::LOW: return false; // not arithmetic
    }
    return false;
}

// ---- debug items ----

condition read_type(stream& in, type_string& type, size_t limit) {
    type = type_string{};
    for (;;) {
        uint8_t c;
        if (!get_u8(in, c)) return condition::END_OF_FILE;
        // Bytes past the limit are still consumed, up to the base letter, and `cut` records the
        // loss.
        if (type.bytes.size() < limit)
            type.bytes.push_back(static_cast<char>(c));
        else
            type.cut = true;
        // The test c != 0 is needed because strchr would otherwise match the string's own
        // terminator for a zero byte.
        if (c != 0 && std::strchr(TYPE_BASE_LETTERS, c)) {
            // Only the ':' base letter is followed by a tag, stored as a big-endian word.
            if (c == ':') {
                if (!get_u16_be(in, type.tag)) return condition::END_OF_FILE;
                type.has_tag = true;
            }
            return condition::OK;
        }
    }
}

namespace {
#define READ_OR_EOF(expr)                                                                          \
    if (!(expr)) return condition::END_OF_FILE

condition read_struct_def(stream& in, debug_item& item, debug_rules rules) {
    READ_OR_EOF(get_u16_be(in, item.number));
    READ_OR_EOF(get_u16_be(in, item.member_count));
    READ_OR_EOF(get_u16_be(in, item.size));
    for (unsigned i = 0; i < item.member_count; ++i) {
        struct_member m;
        READ_OR_EOF(get_u8(in, m.member_kind));
        READ_OR_EOF(read_name(in, m.name, rules.names, &m.name_cut));
        READ_OR_EOF(get_u16_be(in, m.offset));
        // Only member kind 2, a bit field, stores bit position and width before its type.
        if (m.member_kind == 2) {
            READ_OR_EOF(get_u8(in, m.bit_pos));
            READ_OR_EOF(get_u8(in, m.bit_width));
        }
        condition c = read_type(in, m.type, rules.type_limit);
        // The member is kept even when its type was cut, so a partial struct stays visible to the
        // caller.
        item.members.push_back(std::move(m));
        if (c != condition::OK) return c;
    }
    return condition::OK;
}

condition read_debug_operand(stream& in, debug_operand operand, debug_item& item,
                             debug_rules rules) {
    uint16_t w;
    switch (operand) {
    case debug_operand::NUMBER:
    case debug_operand::SYMBOL: READ_OR_EOF(get_u16_be(in, item.number)); return condition::OK;
    case debug_operand::NAME:
        READ_OR_EOF(read_name(in, item.name, rules.names, &item.name_cut));
        return condition::OK;
    case debug_operand::FRAME:
        READ_OR_EOF(get_u16_be(in, w));
        // The big-endian word is taken as signed: FF FC gives -4.
        item.frame_offset = static_cast<int16_t>(w);
        return condition::OK;
    case debug_operand::REG: READ_OR_EOF(get_u8(in, item.reg)); return condition::OK;
    case debug_operand::TYPE: return read_type(in, item.type, rules.type_limit);
    case debug_operand::STRUCT: return read_struct_def(in, item, rules);
    case debug_operand::DATE:
        // The big-endian date is read as its high word, then its low word.
        READ_OR_EOF(get_u16_be(in, item.date_high));
        READ_OR_EOF(get_u16_be(in, item.date_low));
        return condition::OK;
    }
    return condition::OK;
}
} // namespace

condition read_debug_item(stream& in, item_kind kind, debug_item& item, debug_rules rules) {
    item = debug_item{};
    item.kind = kind;
    // A kind with no debug layout has a count of 0, reads nothing and returns OK.
    const debug_layout& layout = debug_layout_of(kind);
    for (uint8_t k = 0; k < layout.count; ++k)
        if (const condition c = read_debug_operand(in, layout.operands[k], item, rules);
            c != condition::OK)
            return c;
    return condition::OK;
}
#undef READ_OR_EOF

const char* register_name(unsigned reg) {
    static const char* const names[16] = {"d2", "d3", "d4",  "d5",  "d6",  "d7",  "a2",  "a3",
                                          "a4", "a6", "fp2", "fp3", "fp4", "fp5", "fp6", "fp7"};
    return reg < 16 ? names[reg] : nullptr;
}

const char* kind_code(uint8_t kind) {
    static const char* const codes[16] = {"??", "ab", "pg", "dt", "oc", "rf", "ov", "un",
                                          "wk", "bs", "gr", "ps", "ss", "ms", "cm", "cl"};
    return codes[kind & 0x0F];
}

} // namespace objfmt
