// A linked ROM program as img2elf sees it: the image's bytes and header, the addresses of its
// hunks, and the linker's symbol listing that names them, checked to belong together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imgfmt/image_format.h"
#include "imgfmt/symbol_listing.h"

namespace img2elf {

// One run of bytes of the image after its header.
struct byte_span {
    uint64_t offset = 0; // from the end of the header
    uint32_t size = 0;
};

struct overlay_hunk {
    unsigned hunk = 0;    // hunk number, 3 and up
    unsigned segment = 0; // overlay number
    byte_span bytes;
};

struct rom_program {
    imgfmt::image_header header;
    std::vector<uint8_t> image; // the file's bytes; a missing tail reads as 0
    uint64_t missing = 0;       // bytes the file lacked at its end
    // The bytes after the header: root code, data, overlay hunks.
    const uint8_t* payload() const { return image.data() + header.header_length(); }
    uint32_t code_base = 0, data_base = 0, udata_base = 0;
    byte_span code, data;
    uint32_t udata_size = 0;
    std::vector<overlay_hunk> overlays;
    imgfmt::symbol_listing listing;
};

// The 68000's address bus is 24 bits wide: no image holds more program bytes than that.
constexpr uint64_t MAX_PROGRAM_BYTES = 0x1000000;

// Reads the program from the image's bytes and the listing's text, which it takes over; throws
// elfkit::failure naming the file at fault when it cannot. `image_name` and `listing_name`
// only name the files in messages.
rom_program read_program(std::vector<uint8_t> image, const std::string& image_name,
                         std::string_view listing, const std::string& listing_name);

} // namespace img2elf
