// Fixed-width integers in byte buffers. The 68000 and the image header are big-endian; the
// object module and the library directory store their numbers little-endian.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

inline uint16_t get_be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t get_be32(const uint8_t* p) {
    return uint32_t{get_be16(p)} << 16 | get_be16(p + 2);
}
inline void put_be16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void put_be32(uint8_t* p, uint32_t v) {
    put_be16(p, static_cast<uint16_t>(v >> 16));
    put_be16(p + 2, static_cast<uint16_t>(v));
}

inline uint16_t get_le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t get_le32(const uint8_t* p) {
    return uint32_t{get_le16(p)} | uint32_t{get_le16(p + 2)} << 16;
}
inline void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
    put_le16(p, static_cast<uint16_t>(v));
    put_le16(p + 2, static_cast<uint16_t>(v >> 16));
}

// The same, appended to a growing buffer (a value wider than the field is cut to it).
inline void append_be16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
inline void append_be32(std::vector<uint8_t>& out, uint32_t v) {
    append_be16(out, v >> 16);
    append_be16(out, v);
}
inline void append_le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void append_le32(std::vector<uint8_t>& out, uint32_t v) {
    append_le16(out, v);
    append_le16(out, v >> 16);
}

} // namespace host
