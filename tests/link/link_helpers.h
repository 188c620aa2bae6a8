// Running romlink in-process on modules written as fixture text.
#pragma once

#include <string>
#include <vector>

#include "link/driver.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace link_test {

const std::string BANNER = "Veltro Rom Linker 3.6b  3-22-88\n";

// Writes the bytes that fixture text describes to `name` in the current folder.
inline void make(const std::string& name, const std::string& text) {
    testing_support::write_file(name, fixture::build_or_throw(text));
}

inline testing_support::run_result link(const std::vector<std::string>& args,
                                        bool terminal = false) {
    return testing_support::run(romlink::run, args, terminal);
}

// The output of a run without the banner line.
inline std::string after_banner(const std::string& out) {
    return out.rfind(BANNER, 0) == 0 ? out.substr(BANNER.size()) : out;
}

inline std::vector<uint8_t> hex_bytes(const std::string& text) {
    std::vector<uint8_t> out;
    unsigned v = 0;
    int digits = 0;
    for (char c : text) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
        if (d < 0) continue;
        v = v * 16 + static_cast<unsigned>(d);
        if (++digits == 2) {
            out.push_back(static_cast<uint8_t>(v));
            v = 0;
            digits = 0;
        }
    }
    return out;
}

// Bytes [from, from + n) of a file.
inline std::vector<uint8_t> slice(const std::vector<uint8_t>& bytes, size_t from, size_t n) {
    if (from >= bytes.size()) return {};
    return std::vector<uint8_t>(bytes.begin() + from,
                                bytes.begin() + std::min(bytes.size(), from + n));
}

// The address of `name` in a ".sym" listing, or -1.
inline long sym_address(const std::string& listing, const std::string& name) {
    size_t at = listing.find(" " + name + "\n");
    if (at == std::string::npos || at < 8) return -1;
    return std::stol(listing.substr(at - 8, 8), nullptr, 16);
}

} // namespace link_test
