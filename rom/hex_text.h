// Upper-case hexadecimal digits for record lines, two characters per byte, high nibble first.
#pragma once

#include <cstdint>
#include <cstring>

namespace rom {

struct hex_pair_table {
    char pairs[512];
    constexpr hex_pair_table() : pairs() {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            pairs[2 * b] = digits[b >> 4];
            pairs[2 * b + 1] = digits[b & 15];
        }
    }
};

inline constexpr hex_pair_table HEX_PAIRS{};

inline char* put_hex_byte(char* out, unsigned byte) {
    std::memcpy(out, &HEX_PAIRS.pairs[2 * (byte & 0xFF)], 2);
    return out + 2;
}

inline char* put_line_end(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

} // namespace rom
