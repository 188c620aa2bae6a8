// Splitting a description into statements and reading the numbers, names and hex bytes in
// them. A fault anywhere is thrown as a description_error and becomes "line N: ...".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixture {

struct description_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct token {
    std::string text; // quotes removed and escapes decoded
    bool quoted = false;
};

// One statement: the tokens of one line that is not blank after its comment is removed.
struct statement {
    int line = 0;
    std::vector<token> tokens;
};

// Splits the description into statements; throws on an unclosed quote or a bad escape.
std::vector<statement> split_statements(const std::string& text);

[[noreturn]] void fail(int line, const std::string& what);

// Reads the tokens of one statement left to right, with the checks each field needs.
class token_reader {
  public:
    explicit token_reader(const statement& s, size_t first = 0) : s_(s), next_(first) {}
    int line() const { return s_.line; }
    bool at_end() const { return next_ >= s_.tokens.size(); }
    const token& take(const char* what);
    // A number in lo..hi (decimal or 0x hex, optionally negative).
    int64_t number(const char* what, int64_t lo, int64_t hi);
    std::string name(const char* what) { return take(what).text; }
    // The rest of the statement as hex bytes ("4e 75"), at least `min` of them.
    std::vector<uint8_t> hex_bytes(const char* what, size_t min);
    void expect_end();
    [[noreturn]] void fail(const std::string& what) const { fixture::fail(s_.line, what); }

  private:
    const statement& s_;
    size_t next_;
};

// Parses a whole token as a number; false when it is not one or lies outside lo..hi.
bool parse_number(const std::string& text, int64_t lo, int64_t hi, int64_t& value);
// Parses one byte written as 1 or 2 hex digits, with or without 0x.
bool parse_hex_byte(const std::string& text, uint8_t& byte);

} // namespace fixture
