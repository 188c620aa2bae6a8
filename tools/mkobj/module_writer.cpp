/*
 * Parses the statements of one module into a module_desc and encodes it. begin_module starts the
 * desc from `module NAME`, and module_statement applies each statement after it, handing item
 * lines to the item stream. It handles header words, symbol records and overrides itself.
 * encode_module passes the desc to objfmt's lay_out_module, with the code and data sizes
 * defaulting to the bytes the top-level items placed. It then rebuilds the header's counts and
 * 4-byte-unit positions, replacing any field given by override, and writes the header into the
 * start of the laid-out bytes.
 */
#include "tools/mkobj/module_writer.h"

#include "objfmt/obj_reader.h"

namespace fixture {

namespace {

struct flag_word {
    const char* word;
    uint32_t bits;
};

// Each word maps to objfmt flag bits, and parse_flags ORs together every word it finds.
constexpr flag_word SYMBOL_FLAGS[] = {
    {"codedata", objfmt::SF_CODE_DATA}, {"dirdef", objfmt::SF_DIRECTORY_DEF},
    {"code", objfmt::SF_CODE_COUNT},    {"global", objfmt::SF_GLOBAL},
    {"high", objfmt::SF_VALUE_HIGH},    {"data", objfmt::SF_DATA_COUNT},
    {"entry", objfmt::SF_ENTRY},
};

constexpr flag_word HEADER_FLAGS[] = {
    {"short_code_refs", objfmt::HEADER_SHORT_CODE_REFS},
    {"small_data", objfmt::HEADER_SMALL_DATA},
};

// A word's position is its kind number; for example, pg is 2. Kind 0 has no word and must be given
// as a number.
constexpr const char* KIND_CODES[] = {"",   "ab", "pg", "dt", "oc", "rf", "ov", "un",
                                      "wk", "bs", "gr", "ps", "ss", "ms", "cm", "cl"};

constexpr const char* OVERRIDE_NAMES[OVERRIDE_FIELDS] = {
    "named_count", "local_count", "items_pos", "named_pos", "locals_pos", "module_len"};

// Flag words and numbers joined with '|' ("global|code", "0x08|0x04"); "-" is none.
template <size_t N>
uint32_t parse_flags(token_reader& r, const token& t, const char* what, const flag_word (&words)[N],
                     uint32_t max) {
    uint32_t bits = 0;
    if (t.text == "-") return 0;
    size_t start = 0;
    // The <= bound lets the part after the last '|' be parsed. An empty part, as in "global|",
    // reaches parse_number, which refuses it.
    while (start <= t.text.size()) {
        size_t bar = t.text.find('|', start);
        if (bar == std::string::npos) bar = t.text.size();
        std::string part = t.text.substr(start, bar - start);
        start = bar + 1;
        int64_t v = 0;
        bool known = false;
        for (const flag_word& w : words)
            if (part == w.word) bits |= w.bits, known = true;
        if (known) continue;
        // max bounds the numeric parts: 255 for symbol flags and 0xFFFF for header flags.
        if (!parse_number(part, 0, max, v))
            r.fail(std::string("unknown ") + what + " '" + part + "'");
        bits |= uint32_t(v);
    }
    return bits;
}

uint8_t parse_kind(token_reader& r) {
    const token& t = r.take("symbol kind");
    for (uint8_t k = 1; k < 16; ++k)
        if (t.text == KIND_CODES[k]) return k;
    int64_t v = 0;
    if (!parse_number(t.text, 0, 255, v))
        r.fail("symbol kind needs 0..255 or ab pg dt oc rf ov un wk bs gr ps ss ms cm cl, not '" +
               t.text + "'");
    return uint8_t(v);
}

// `named KIND FLAGS VALUE NAME [code=N] [data=N]` or `local KIND FLAGS VALUE [...]`.
symbol_desc parse_symbol(token_reader& r, bool named) {
    symbol_desc sym;
    sym.kind = parse_kind(r);
    // Flags are parsed before the counts so that code= and data= can check them.
    sym.flags = uint8_t(parse_flags(r, r.take("symbol flags"), "symbol flag", SYMBOL_FLAGS, 255));
    sym.value = uint32_t(r.number("symbol value", -0x80000000LL, 0xFFFFFFFFLL));
    if (named) sym.name = r.name("symbol name");
    while (!r.at_end()) {
        const token t = r.take("count");
        // rfind at position 0 is a prefix test.
        bool code = t.text.rfind("code=", 0) == 0, data = t.text.rfind("data=", 0) == 0;
        int64_t v = 0;
        if (t.quoted || (!code && !data)) r.fail("unexpected '" + t.text + "'");
        // Both prefixes are five characters, so substr(5) is the number; for example, code=12
        // gives 12, checked against 0..65535.
        if (!parse_number(t.text.substr(5), 0, 0xFFFF, v))
            r.fail(t.text.substr(0, 5) + " needs 0..65535");
        uint8_t needed = code ? objfmt::SF_CODE_COUNT : objfmt::SF_DATA_COUNT;
        // code= needs SF_CODE_COUNT among the flags and data= needs SF_DATA_COUNT. A repeated
        // count overwrites the earlier one.
        if (!(sym.flags & needed))
            r.fail(t.text.substr(0, 5) + " needs the flag " +
                   (code ? "code (0x04)" : "data (0x20)"));
        (code ? sym.code_count : sym.data_count) = uint16_t(v);
    }
    return sym;
}

uint16_t parse_magic(token_reader& r) {
    const token& t = r.take("magic");
    if (t.text == "small") return objfmt::MAGIC_SMALL_CODE;
    if (t.text == "large") return objfmt::MAGIC_LARGE_CODE;
    if (t.text == "third") return objfmt::MAGIC_THIRD_KIND;
    int64_t v = 0;
    if (!parse_number(t.text, 0, 0xFFFF, v))
        r.fail("magic needs small, large, third or 0..65535, not '" + t.text + "'");
    return uint16_t(v);
}

// A computed header field, or its override; throws when the computed value exceeds 16 bits.
uint16_t header_field(const module_desc& m, override_field f, size_t computed) {
    // An override wins even when the computed value would not fit 16 bits, so no error is raised.
    if (m.overrides[f]) return *m.overrides[f];
    if (computed > 0xFFFF)
        fail(m.line, std::string("module ") + OVERRIDE_NAMES[f] + " " + std::to_string(computed) +
                         " does not fit 16 bits (give it with override)");
    return uint16_t(computed);
}

} // namespace

module_desc begin_module(const statement& s) {
    token_reader r(s, 1);
    module_desc m;
    m.line = s.line;
    m.name = r.name("module name");
    // Module names are at most 8 characters.
    if (m.name.size() > 8) r.fail("module name '" + m.name + "' is longer than 8 characters");
    r.expect_end();
    return m;
}

bool module_statement(const statement& s, module_desc& m) {
    const std::string& word = s.tokens[0].text;
    // A quoted first word is never a module statement.
    if (s.tokens[0].quoted) return false;
    // Item words are checked before the module keywords, so an item name takes precedence.
    if (starts_items(word)) {
        add_items(s, m.items);
        return true;
    }
    token_reader r(s, 1);
    if (word == "magic") {
        m.magic = parse_magic(r);
    } else if (word == "code_size") {
        m.code_size = uint32_t(r.number("code_size", 0, 0xFFFFFFFFLL));
    } else if (word == "data_size") {
        m.data_size = uint32_t(r.number("data_size", 0, 0xFFFFFFFFLL));
    } else if (word == "bss_size") {
        m.bss_size = uint32_t(r.number("bss_size", 0, 0xFFFFFFFFLL));
    } else if (word == "header_flags") {
        // header_flags clears the flags and then ORs every following token, of which at least one
        // is required.
        m.header_flags = 0;
        do {
            m.header_flags |= uint16_t(
                parse_flags(r, r.take("header flags"), "header flag", HEADER_FLAGS, 0xFFFF));
        } while (!r.at_end());
    } else if (word == "short_code_refs" || word == "small_data") {
        // A bare flag word ORs onto the existing flags without clearing them. The word parsed here
        // is the statement's own first token.
        m.header_flags |= uint16_t(parse_flags(r, s.tokens[0], "header flag", HEADER_FLAGS, 0));
    } else if (word == "order") {
        const token& t = r.take("order");
        if (t.text != "items_first" && t.text != "tables_first")
            r.fail("order needs items_first or tables_first, not '" + t.text + "'");
        m.tables_first = t.text == "tables_first";
    } else if (word == "override") {
        const token& t = r.take("override field");
        size_t f = 0;
        // The index found equals the override_field enumerator, because OVERRIDE_NAMES lists the
        // fields in enum order.
        while (f < OVERRIDE_FIELDS && t.text != OVERRIDE_NAMES[f])
            ++f;
        if (f == OVERRIDE_FIELDS)
            r.fail("override needs named_count, local_count, items_pos, named_pos, locals_pos "
                   "or module_len, not '" +
                   t.text + "'");
        m.overrides[f] = uint16_t(r.number(OVERRIDE_NAMES[f], 0, 0xFFFF));
    } else if (word == "named") {
        m.named.push_back(parse_symbol(r, true));
    } else if (word == "local") {
        m.locals.push_back(parse_symbol(r, false));
    } else {
        return false;
    }
    r.expect_end();
    return true;
}

std::vector<uint8_t> encode_module(const module_desc& m) {
    objfmt::module_out out;
    out.magic = m.magic;
    out.name = m.name;
    // Without an explicit size, the code and data sizes are the bytes placed by top-level items in
    // each place.
    out.code_size = m.code_size.value_or(m.items.code_placed);
    out.data_size = m.data_size.value_or(m.items.data_placed);
    out.bss_size = m.bss_size;
    out.header_flags = m.header_flags;
    out.tables_first = m.tables_first;
    out.named = m.named;
    out.locals = m.locals;
    out.items = m.items.bytes;
    objfmt::module_layout l = objfmt::lay_out_module(out);

    objfmt::module_header h = objfmt::header_for(out, l);
    h.named_count = header_field(m, NAMED_COUNT, m.named.size());
    h.local_count = header_field(m, LOCAL_COUNT, m.locals.size());
    // Positions are stored in 4-byte units, so items at byte 64 become 16.
    h.items_pos = header_field(m, ITEMS_POS, l.items_pos / 4);
    h.named_pos = header_field(m, NAMED_POS, l.named_pos / 4);
    h.locals_pos = header_field(m, LOCALS_POS, l.locals_pos / 4);
    h.module_len = header_field(m, MODULE_LEN, l.bytes.size() / 4);
    // The header is written over the start of the laid-out bytes only after every field has been
    // settled.
    objfmt::encode_module_header(h, l.bytes.data());
    return std::move(l.bytes);
}

} // namespace fixture
