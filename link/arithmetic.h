// The linker's address arithmetic: 32-bit sums that wrap as the 68000's do, the reach of a
// 16-bit displacement, and addresses as printf's %lx takes them.
#pragma once

#include <cstdint>

namespace romlink {

// a + b modulo 2^32.
inline int32_t add32(int32_t a, int64_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// True when `d` fits a signed 16-bit displacement.
inline bool fits_signed16(int64_t d) {
    return d >= -32768 && d <= 32767;
}

// The low 32 bits of `v`, for a "%lx" in a message.
inline unsigned long ul(int64_t v) {
    return static_cast<uint32_t>(v);
}

} // namespace romlink
