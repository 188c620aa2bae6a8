// The command line of a ROM generator run, chosen by the first byte of the fuzz input:
// bits 0-1 the byte selection, bits 2-4 the ROM size, bits 5-6 the base address, bit 7 the
// address length of S-records (motgen only).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzing {

inline std::vector<std::string> rom_options(uint8_t control, bool address_length) {
    static const char* const SELECT[] = {"", "-o", "-e", "-oe"};
    static const char* const ROM_SIZE[] = {"",     "-p1", "-p4",       "-p8",
                                           "-p64", "-p0", "-p4194304", "-p1p2"};
    static const char* const BASE[] = {"", "-b10", "-b7ff", "-bfffffff0"};
    std::vector<std::string> args;
    for (const char* option :
         {SELECT[control & 3], ROM_SIZE[(control >> 2) & 7], BASE[(control >> 5) & 3]})
        if (*option) args.push_back(option);
    if (address_length && (control & 0x80)) args.push_back("-a3");
    args.push_back("image");
    return args;
}

} // namespace fuzzing
