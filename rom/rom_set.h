// The ROM of a board as its files give it: the chips of one 8-bit lane (motgen -o/-e, even
// bytes on D15-D8, odd bytes on D7-D0) or of all bytes (.m00, .h00), several chips per lane
// of the size motgen -p and intelgen -p use, or the output image itself.
//
//   demo.e00 demo.o00 demo.e01 demo.o01, chips of 32 KB:
//     chip 00  CPU offsets 0x00000-0x0FFFF   even bytes from demo.e00, odd from demo.o00
//     chip 01  CPU offsets 0x10000-0x1FFFF   even bytes from demo.e01, odd from demo.o01
//
// Which lane and chip a record file holds comes from its name (.eNN, .oNN, .mNN, .hNN, NN
// the chip number in hex); a file of another name holds all bytes of chip 00.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rom/record_reader.h"

namespace rom {

// The 68000's 24-bit address bus.
constexpr uint64_t ADDRESS_SPACE = uint64_t{1} << 24;
constexpr uint8_t ERASED_BYTE = 0xFF; // an EPROM byte nobody programmed

enum class lane { all, even, odd };

struct chip_place {
    lane which = lane::all;
    unsigned number = 0;
    bool from_name = false; // false: the name told nothing, chip 00 of all bytes assumed
    bool swapped = false;   // a 16-bit chip's words with their bytes swapped (.w00)
};
// Lane and chip number from the file name's extension (either case).
chip_place chip_place_of(std::string_view path);

// One chip as programmed from one record file: `chip_size` bytes, those no record gave left
// as `fill`. Refuses a byte outside the chip or given twice.
struct chip_contents {
    std::vector<uint8_t> bytes;
    std::vector<bool> programmed;
    uint64_t programmed_count = 0;
};
chip_contents place_on_chip(const record_file& file, uint32_t chip_size,
                            uint8_t fill = ERASED_BYTE);

struct rom_contents {
    std::vector<uint8_t> bytes;            // from the first chip's first byte, in CPU address order
    uint32_t base = 0;                     // the CPU address of bytes[0] that the files give
    std::optional<uint32_t> start_address; // the first file's end record, or the image's code base
    std::string layout; // for reports: "2 chips of 32 KB on each of the even and odd lanes"
};

// Reads the ROM files (record files, or one output image) into the board's ROM; `chip_size`
// (bytes) is needed when a lane has several chips. The base is the image's code base, or the
// start address of the record files rounded down to the size of the chip set. Throws
// read_error.
rom_contents read_rom_files(const std::vector<std::string>& paths,
                            std::optional<uint32_t> chip_size);

} // namespace rom
