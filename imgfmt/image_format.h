// The linked output image: a header, then the root code, the initialised data and the code of
// each overlay hunk, back to back. The uninitialised data has no bytes in the file.
//
//   offset  0  image_magic         0x601A (28-byte header) or 0x601B (36-byte header);
//                                  0 when the link counted errors
//   offset  2  image_code_size     root code bytes (overlay hunks not counted)
//   offset  6  image_data_size     initialised data bytes, jump table included
//   offset 10  image_udata_size    uninitialised data bytes
//   offset 14  image_symbols_size  0
//   offset 18  image_reserved      0
//   offset 22  image_code_base     address of the first root code byte
//   offset 26  image_no_reloc      1: no relocation records follow
//   offset 28  image_data_base     36-byte header only
//   offset 32  image_udata_base    36-byte header only
//
// All numbers are big-endian. This is the one place that lays out or decodes the header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgfmt {

constexpr uint16_t IMAGE_MAGIC = 0x601A;       // 28-byte header
constexpr uint16_t IMAGE_MAGIC_BASES = 0x601B; // 36-byte header with data and udata bases
constexpr uint16_t IMAGE_MAGIC_FAILED = 0;     // written over the magic of a link with errors
constexpr unsigned IMAGE_HEADER_SIZE = 28;
constexpr unsigned IMAGE_HEADER_SIZE_BASES = 36;

struct image_header {
    uint16_t image_magic = IMAGE_MAGIC;
    uint32_t image_code_size = 0;
    uint32_t image_data_size = 0;
    uint32_t image_udata_size = 0;
    uint32_t image_symbols_size = 0;
    uint32_t image_reserved = 0;
    uint32_t image_code_base = 0;
    uint16_t image_no_reloc = 1;
    uint32_t image_data_base = 0;  // 36-byte form only
    uint32_t image_udata_base = 0; // 36-byte form only
    bool with_bases = false;       // the 36-byte form

    unsigned header_length() const {
        return with_bases ? IMAGE_HEADER_SIZE_BASES : IMAGE_HEADER_SIZE;
    }
    // The bytes the ROM generators put out: root code and initialised data.
    uint64_t program_size() const { return uint64_t{image_code_size} + image_data_size; }
};

// What a reader found at the start of a file, in the order it is checked.
enum class header_condition {
    ok,
    too_short,   // fewer than 28 bytes
    failed_link, // magic 0: the link that wrote it counted errors
    bad_magic,   // not an image at all
    relocations, // image_no_reloc is 0
    bases_cut,   // a 36-byte header whose bases the file does not hold
};

struct header_read {
    header_condition condition = header_condition::too_short;
    image_header header; // every field the bytes held, whatever the condition
};

// The header's bytes: 28, or 36 when `with_bases`.
std::vector<uint8_t> encode_image_header(const image_header& h);

// Decodes the header from the first `n` bytes of a file (n may be anything; only the bytes
// that are there are read). The 36-byte form is taken from the magic.
header_read decode_image_header(const uint8_t* bytes, size_t n);

} // namespace imgfmt
