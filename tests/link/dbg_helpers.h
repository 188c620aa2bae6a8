// Reading and building ".dbg" files in tests: `dbg_view` takes a written file apart (header
// words, entries in file order, line blocks, structure table, names), `dbg_builder` lays out
// an expected file block by block.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace link_test {

using dbg_words = std::array<uint16_t, 5>;

inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

// Sixteen bytes to a line, so that a failed comparison shows where the files differ.
inline std::string hex_lines(const std::vector<uint8_t>& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < b.size(); ++i) {
        s += digits[b[i] >> 4];
        s += digits[b[i] & 15];
        s += (i % 16 == 15 || i + 1 == b.size()) ? '\n' : (i % 2 ? ' ' : '\0');
    }
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

struct dbg_view {
    std::vector<uint8_t> bytes;
    std::vector<dbg_words> symbols, scopes;
    std::vector<std::vector<uint8_t>> line_blocks; // the 64 bytes of each, in file order
    std::vector<std::array<uint16_t, 4>> structs;
    std::vector<std::string> names;

    explicit dbg_view(std::vector<uint8_t> b) : bytes(std::move(b)) {
        const size_t table_block = header(4);
        for (size_t blk = 1; blk < table_block; ++blk) {
            const size_t at = 64 * blk;
            const uint16_t tag = le16(bytes, at);
            if (tag == 0x3039) {
                line_blocks.emplace_back(bytes.begin() + at, bytes.begin() + at + 64);
                continue;
            }
            for (size_t e = 0; e < 6; ++e) {
                dbg_words w;
                for (size_t i = 0; i < 5; ++i)
                    w[i] = le16(bytes, at + 2 + 10 * e + 2 * i);
                if (tag == 0x3C48 && w[0] == 0xFFFF) break;
                (tag == 0x3C47 ? symbols : scopes).push_back(w);
            }
        }
        for (size_t s = 0; s < header(2); ++s) {
            const size_t at = 64 * table_block + 8 * s;
            structs.push_back(
                {le16(bytes, at), le16(bytes, at + 2), le16(bytes, at + 4), le16(bytes, at + 6)});
        }
        const size_t at = 64 * size_t(header(10));
        std::string text(bytes.begin() + at, bytes.begin() + at + header(8));
        for (size_t p = 0; p < text.size();) {
            size_t nul = text.find('\0', p);
            names.push_back(text.substr(p, nul - p));
            p = nul + 1;
        }
    }
    uint16_t header(size_t offset) const { return le16(bytes, offset); }
    // The number of the first name with this text; 0 if there is none.
    uint16_t number(const std::string& text) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return static_cast<uint16_t>(i + 1);
        return 0;
    }
    std::string name(uint16_t n) const { return n && n <= names.size() ? names[n - 1] : "?"; }
    // The symbol entry with this name; the first one when several have it.
    dbg_words symbol(const std::string& text) const {
        for (const auto& w : symbols)
            if (w[0] == number(text)) return w;
        return {};
    }
};

struct dbg_builder {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(64);

    void put(std::vector<uint8_t>& to, uint16_t w) {
        to.push_back(static_cast<uint8_t>(w));
        to.push_back(static_cast<uint8_t>(w >> 8));
    }
    void block(std::vector<uint8_t> b) {
        b.resize(64);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    // A scope block (ended by FFFF when not full) or a symbol block.
    void entries(uint16_t tag, const std::vector<dbg_words>& es) {
        std::vector<uint8_t> b;
        put(b, tag);
        for (const auto& e : es)
            for (uint16_t w : e)
                put(b, w);
        if (tag == 0x3C48 && es.size() < 6) put(b, 0xFFFF);
        block(b);
    }
    void scopes(const std::vector<dbg_words>& es) { entries(0x3C48, es); }
    void symbols(const std::vector<dbg_words>& es) { entries(0x3C47, es); }
    // A line block; `stream` in hex, ending FF included.
    void lines(uint16_t address, uint16_t hunk_high, uint16_t file, uint16_t line,
               const std::vector<uint8_t>& stream) {
        std::vector<uint8_t> b;
        for (uint16_t w : {uint16_t(0x3039), address, hunk_high, file, line})
            put(b, w);
        b.insert(b.end(), stream.begin(), stream.end());
        block(b);
    }
    void struct_table(const std::vector<std::array<uint16_t, 4>>& ss) {
        for (const auto& s : ss)
            for (uint16_t w : s)
                put(bytes, w);
        bytes.resize((bytes.size() + 63) / 64 * 64);
    }
    void names(const std::vector<std::string>& ns) {
        for (const auto& n : ns) {
            bytes.insert(bytes.end(), n.begin(), n.end());
            bytes.push_back(0);
        }
    }
    // Words of the header at offsets 2..22 and 44.
    void header(const std::vector<uint16_t>& words_2_to_22, uint16_t hint) {
        std::vector<uint8_t> h;
        put(h, 0x35D2);
        for (uint16_t w : words_2_to_22)
            put(h, w);
        h.resize(44);
        put(h, hint);
        h.resize(64);
        std::copy(h.begin(), h.end(), bytes.begin());
    }
};

} // namespace link_test
