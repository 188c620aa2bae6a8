// The read side of the linker's output image header: the first 28 bytes, big-endian.
//
//   offset  0  image_magic       0x601A (28-byte header) or 0x601B (36-byte header)
//   offset  2  image_code_size   root code bytes
//   offset  6  image_data_size   data bytes
//   offset 22  image_code_base   where execution starts
//   offset 26  image_no_reloc    must not be 0
//
// The program bytes are the code and data bytes right after the header; whatever follows
// them (overlay code) is not part of any ROM.
#pragma once

#include <cstdint>

#include "host/files.h"

namespace rom {

constexpr uint16_t IMAGE_MAGIC = 0x601A;       // 28-byte header
constexpr uint16_t IMAGE_MAGIC_BASES = 0x601B; // 36-byte header with data and udata bases
constexpr unsigned IMAGE_HEADER_READ = 28;

struct image_header {
    uint16_t image_magic = 0;
    uint32_t image_code_size = 0;
    uint32_t image_data_size = 0;
    uint32_t image_code_base = 0;
    uint16_t image_no_reloc = 0;

    uint64_t program_size() const { return uint64_t{image_code_size} + image_data_size; }
    unsigned header_length() const { return image_magic == IMAGE_MAGIC_BASES ? 36 : 28; }
};

// Reads and checks the header at the start of `in`; throws run_error when the file is no
// image or carries relocation records.
image_header read_image_header(host::in_file& in);

} // namespace rom
