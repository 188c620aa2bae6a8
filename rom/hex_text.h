// Upper-case hexadecimal digits for record lines, two characters per byte, high nibble first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Puts `count` bytes as hex digits and adds them to `sum`. A full record of 16 bytes, by far
// the most common, is converted 16 bytes at a time where the processor allows.
inline char* put_hex_bytes(char* out, const uint8_t* bytes, size_t count, unsigned& sum) {
#if defined(__SSE2__)
    if (count == 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i low_nibble = _mm_set1_epi8(0x0F);
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), low_nibble);
        const __m128i low = _mm_and_si128(v, low_nibble);
        auto digits = [](__m128i nibbles) {
            __m128i letter = _mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9));
            __m128i ascii = _mm_add_epi8(nibbles, _mm_set1_epi8('0'));
            return _mm_add_epi8(ascii, _mm_and_si128(letter, _mm_set1_epi8('A' - '0' - 10)));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16),
                         digits(_mm_unpackhi_epi8(high, low)));
        const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
        sum += static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
        return out + 32;
    }
#endif
    for (size_t i = 0; i < count; ++i) {
        sum += bytes[i];
        out = put_hex_byte(out, bytes[i]);
    }
    return out;
}

inline char* put_line_end(char* out) {
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

} // namespace rom
