#include "romrun/json.h"

#include "host/hex.h"
#include "host/print.h"

namespace json {

namespace {

struct parser {
    std::string_view text;
    size_t pos = 0;
    unsigned line = 1;

    [[noreturn]] void fail(const std::string& cause) const { throw syntax_error{line, cause}; }

    void skip_space() {
        for (; pos < text.size(); ++pos) {
            char c = text[pos];
            if (c == '\n')
                ++line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
        }
    }

    char peek() const { return pos < text.size() ? text[pos] : '\0'; }

    void expect_word(std::string_view word) {
        if (text.substr(pos, word.size()) != word) fail("unknown word (not true, false or null)");
        pos += word.size();
    }

    value parse_value(unsigned depth) {
        if (depth > MAX_DEPTH) fail(host::format("nested deeper than %u levels", MAX_DEPTH));
        skip_space();
        value v;
        v.line = line;
        if (pos >= text.size()) fail("the text ends where a value should follow");
        switch (text[pos]) {
        case '{': parse_object(v, depth); break;
        case '[': parse_array(v, depth); break;
        case '"':
            v.type = kind::string;
            v.text = parse_string();
            break;
        case 't': expect_word("true"), v.type = kind::boolean, v.boolean = true; break;
        case 'f': expect_word("false"), v.type = kind::boolean; break;
        case 'n': expect_word("null"); break;
        default: parse_number(v);
        }
        return v;
    }

    void parse_object(value& v, unsigned depth) {
        v.type = kind::object;
        ++pos;
        skip_space();
        if (peek() == '}') {
            ++pos;
            return;
        }
        for (;;) {
            skip_space();
            if (peek() != '"') fail("a member name (a string) is expected");
            std::string name = parse_string();
            skip_space();
            if (peek() != ':') fail("':' is expected after a member name");
            ++pos;
            v.items.push_back(parse_value(depth + 1));
            v.items.back().key = std::move(name);
            skip_space();
            if (peek() == ',') {
                ++pos;
                continue;
            }
            if (peek() != '}') fail("',' or '}' is expected in an object");
            ++pos;
            return;
        }
    }

    void parse_array(value& v, unsigned depth) {
        v.type = kind::array;
        ++pos;
        skip_space();
        if (peek() == ']') {
            ++pos;
            return;
        }
        for (;;) {
            v.items.push_back(parse_value(depth + 1));
            skip_space();
            if (peek() == ',') {
                ++pos;
                continue;
            }
            if (peek() != ']') fail("',' or ']' is expected in an array");
            ++pos;
            return;
        }
    }

    unsigned hex4() {
        const std::optional<uint64_t> v =
            pos + 4 <= text.size() ? host::hex_number(text.substr(pos, 4)) : std::nullopt;
        if (!v) fail("\\u needs four hex digits");
        pos += 4;
        return static_cast<unsigned>(*v);
    }

    static void put_utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::string parse_string() {
        std::string out;
        ++pos; // the opening quote
        for (;;) {
            if (pos >= text.size()) fail("a string is not closed");
            char c = text[pos++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) fail("a control character inside a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos >= text.size()) fail("a string is not closed");
            switch (char e = text[pos++]) {
            case '"':
            case '\\':
            case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                unsigned cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00 && text.substr(pos, 2) == "\\u") {
                    size_t back = pos;
                    pos += 2;
                    unsigned low = hex4();
                    if (low >= 0xDC00 && low < 0xE000)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        pos = back;
                }
                put_utf8(out, cp);
                break;
            }
            default: fail(host::format("'\\%c' is not a JSON escape", e));
            }
        }
    }

    void parse_number(value& v) {
        v.type = kind::number;
        bool negative = peek() == '-';
        if (negative) ++pos;
        auto digits = [&] {
            size_t from = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
                ++pos;
            return pos - from;
        };
        const size_t int_start = pos;
        size_t n = digits();
        if (n == 0)
            fail("a value is expected (an object, array, string, number, true, false "
                 "or null)");
        if (n > 1 && text[int_start] == '0') fail("a number may not start with 0");
        bool fraction = false;
        if (peek() == '.') {
            ++pos;
            if (digits() == 0) fail("digits must follow a decimal point");
            fraction = true;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++pos;
            if (peek() == '+' || peek() == '-') ++pos;
            if (digits() == 0) fail("digits must follow an exponent");
            fraction = true;
        }
        if (negative || fraction) return;
        uint64_t value = 0;
        for (size_t i = int_start; i < pos; ++i) {
            unsigned d = static_cast<unsigned>(text[i] - '0');
            if (value > (UINT64_MAX - d) / 10) return; // too large: not whole
            value = value * 10 + d;
        }
        v.whole = true;
        v.number = value;
    }
};

} // namespace

const value* value::find(std::string_view name) const {
    if (type != kind::object) return nullptr;
    for (const value& member : items)
        if (member.key == name) return &member;
    return nullptr;
}

value parse(std::string_view text) {
    parser p{text};
    value v = p.parse_value(0);
    p.skip_space();
    if (p.pos != text.size()) p.fail("text follows the end of the JSON value");
    return v;
}

std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += host::format("\\u%04x", static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return out + '"';
}

} // namespace json
