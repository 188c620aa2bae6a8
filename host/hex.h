// Hexadecimal digits as the record files, the state file and gdb's packets write them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

namespace detail {
// Each byte's digit value, -1 for a byte that is no digit: a 16 MB chip's record file holds
// some 100 million digits, and a lookup costs no branch on random data.
constexpr std::array<int8_t, 256> HEX_VALUES = [] {
    std::array<int8_t, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[c] = c >= '0' && c <= '9'   ? static_cast<int8_t>(c - '0')
                    : c >= 'a' && c <= 'f' ? static_cast<int8_t>(c - 'a' + 10)
                    : c >= 'A' && c <= 'F' ? static_cast<int8_t>(c - 'A' + 10)
                                           : int8_t{-1};
    return values;
}();
} // namespace detail

// The value of a hexadecimal digit of either case; -1 for any other character.
inline int hex_digit(char c) {
    return detail::HEX_VALUES[static_cast<unsigned char>(c)];
}

// The value of 1 to `most` (at most 16) hexadecimal digits, no prefix; nullopt for anything
// else.
inline std::optional<uint64_t> hex_number(std::string_view digits, size_t most = 16) {
    if (digits.empty() || digits.size() > most || digits.size() > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<unsigned>(d);
    }
    return value;
}

} // namespace host
