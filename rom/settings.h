// What one run of a ROM image generator was asked to do, filled from its command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace rom {

// Which program bytes go out: a pair of 8-bit ROMs on the 68000's 16-bit bus holds the even
// bytes in one ROM and the odd bytes in the other.
enum class byte_select { all, odd, even };

struct settings {
    int address_length = 2;    // bytes of address in each S-record (-a)
    uint32_t rom_size = 2048;  // bytes per ROM (-p, in kilobytes)
    uint32_t base_address = 0; // address of the first program byte in the first ROM (-b, hex)
    byte_select select = byte_select::all; // -o / -e, the last one given counts
    std::optional<std::string> input_name; // the output image to read
};

} // namespace rom
