// Expected bytes written as hex text in the tests ("4a 41 6d 61").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkobj_test {

inline std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) continue;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(uint8_t(high * 16 + d));
            high = -1;
        }
    }
    return out;
}

} // namespace mkobj_test
