/*
 * Tokenizes description text and parses numbers and hex bytes from it. split_statements cuts the
 * text into one statement per line of bare and quoted tokens, dropping comments and empty lines
 * but keeping each statement's source line number. token_reader then walks a statement's tokens.
 * fail turns a fault into a description_error whose text begins "line N: ".
 */
#include "tools/mkobj/tokens.h"

#include <algorithm>
#include <cstdio>

#include "host/hex.h"

namespace fixture {

void fail(int line, const std::string& what) {
    throw description_error("line " + std::to_string(line) + ": " + what);
}

using host::hex_digit;

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Reads a quoted token starting at text[i] == '"'; leaves i after the closing quote.
std::string read_quoted(const std::string& text, size_t& i, int line) {
    std::string out;
    ++i;
    // A newline ends the scan, so a quoted token cannot span lines. Reaching a newline or the end
    // of the text reports an unclosed quote.
    while (i < text.size() && text[i] != '\n') {
        char c = text[i++];
        if (c == '"') return out;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i >= text.size()) break;
        char e = text[i++];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && i + 1 < text.size() && hex_digit(text[i]) >= 0 &&
                   hex_digit(text[i + 1]) >= 0) {
            // \xNN gives the byte 16*high+low; for example, \x4e is 78.
            out += static_cast<char>(hex_digit(text[i]) * 16 + hex_digit(text[i + 1]));
            i += 2;
        } else {
            fail(line, "bad escape in quoted name (use \\\\, \\\" or \\xNN)");
        }
    }
    fail(line, "quoted name is not closed");
}

std::string bound_text(int64_t v) {
    // Bounds within ±65535 print in decimal and larger ones in hex, so -0x80000000LL prints as
    // -0x80000000.
    if (v >= -65536 && v <= 65535) return std::to_string(v);
    char buf[32];
    // The magnitude is taken in unsigned arithmetic so that negating a negative value cannot
    // overflow.
    uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    std::snprintf(buf, sizeof buf, "%s0x%llX", v < 0 ? "-" : "", (unsigned long long)mag);
    return buf;
}

} // namespace

std::vector<statement> split_statements(const std::string& text) {
    std::vector<statement> out;
    statement cur;
    cur.line = 1;
    size_t i = 0;
    // The <= bound makes the end of the text flush the last statement as a newline would.
    while (i <= text.size()) {
        if (i == text.size() || text[i] == '\n') {
            // The next line number is taken before cur is moved from and reset.
            int next_line = cur.line + 1;
            if (!cur.tokens.empty()) out.push_back(std::move(cur));
            cur = statement{};
            cur.line = next_line;
            ++i;
            continue;
        }
        char c = text[i];
        if (is_blank(c)) {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '"') {
            cur.tokens.push_back({read_quoted(text, i, cur.line), true});
        } else {
            size_t start = i;
            // A bare token stops at a blank, a newline, '#' or '"', so a"b" splits into a and the
            // quoted b.
            while (i < text.size() && text[i] != '\n' && !is_blank(text[i]) && text[i] != '#' &&
                   text[i] != '"')
                ++i;
            cur.tokens.push_back({text.substr(start, i - start), false});
        }
    }
    return out;
}

bool parse_number(const std::string& text, int64_t lo, int64_t hi, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int base = 10;
    // The 0x prefix applies after the sign, so -0x10 gives -16. "0x" alone has no digits and is
    // refused.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    uint64_t mag = 0;
    for (; i < text.size(); ++i) {
        int d = hex_digit(text[i]);
        if (d < 0 || d >= base) return false;
        mag = mag * base + d;
        // The magnitude is capped at 2^40, which is above every range a caller passes, so long
        // inputs fail early instead of overflowing.
        if (mag > (uint64_t(1) << 40)) return false;
    }
    int64_t v = negative ? -int64_t(mag) : int64_t(mag);
    if (v < lo || v > hi) return false;
    value = v;
    return true;
}

bool parse_hex_byte(const std::string& text, uint8_t& byte) {
    size_t i = 0;
    // Accepts one or two hex digits, with an optional 0x prefix when digits follow it: 4e, 0x4e
    // and f pass.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    size_t digits = text.size() - i;
    if (digits < 1 || digits > 2) return false;
    int v = 0;
    for (; i < text.size(); ++i) {
        int d = hex_digit(text[i]);
        if (d < 0) return false;
        v = v * 16 + d;
    }
    byte = static_cast<uint8_t>(v);
    return true;
}

const token& token_reader::take(const char* what) {
    if (at_end()) fail(std::string(what) + " is missing");
    return s_.tokens[next_++];
}

int64_t token_reader::number(const char* what, int64_t lo, int64_t hi) {
    if (at_end()) fail(std::string(what) + " needs a number");
    const token& t = s_.tokens[next_++];
    int64_t v = 0;
    // A quoted token is never read as a number, even when it holds digits.
    if (t.quoted || !parse_number(t.text, lo, hi, v))
        fail(std::string(what) + " needs " + bound_text(lo) + ".." + bound_text(hi) + ", not '" +
             t.text + "'");
    return v;
}

// Consumes every remaining token, so hex bytes must be the last operand of a statement.
std::vector<uint8_t> token_reader::hex_bytes(const char* what, size_t min) {
    std::vector<uint8_t> out;
    while (!at_end()) {
        const token& t = s_.tokens[next_++];
        uint8_t b = 0;
        if (t.quoted || !parse_hex_byte(t.text, b))
            fail(std::string(what) + " needs hex bytes like 4e 75, not '" + t.text + "'");
        out.push_back(b);
    }
    if (out.size() < min)
        fail(std::string(what) + " needs at least " + std::to_string(min) + " hex byte" +
             (min == 1 ? "" : "s"));
    return out;
}

void token_reader::expect_end() {
    // Reports the first token left over.
    if (!at_end()) fail("unexpected '" + s_.tokens[next_].text + "'");
}

} // namespace fixture
