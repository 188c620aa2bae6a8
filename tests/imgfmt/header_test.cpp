#include <gtest/gtest.h>

#include "imgfmt/image_format.h"

namespace {

using imgfmt::header_condition;
using imgfmt::image_header;

image_header sample(bool with_bases) {
    image_header h;
    h.image_magic = with_bases ? imgfmt::IMAGE_MAGIC_BASES : imgfmt::IMAGE_MAGIC;
    h.with_bases = with_bases;
    h.image_code_size = 0x000080cc;
    h.image_data_size = 0x1e;
    h.image_udata_size = 0x24;
    h.image_code_base = 0x00fc0000;
    h.image_data_base = 0x00100000;
    h.image_udata_base = 0x0010001e;
    return h;
}

TEST(ImageHeader, EncodesBigEndianFieldsInOrder) {
    std::vector<uint8_t> b = imgfmt::encode_image_header(sample(false));
    const std::vector<uint8_t> expected = {0x60, 0x1a, 0, 0,    0x80, 0xcc, 0, 0, 0, 0x1e,
                                           0,    0,    0, 0x24, 0,    0,    0, 0, 0, 0,
                                           0,    0,    0, 0xfc, 0,    0,    0, 1};
    EXPECT_EQ(b, expected);
    EXPECT_EQ(imgfmt::encode_image_header(sample(true)).size(), 36u);
}

TEST(ImageHeader, DecodeGivesBackWhatWasEncoded) {
    for (bool with_bases : {false, true}) {
        image_header h = sample(with_bases);
        std::vector<uint8_t> b = imgfmt::encode_image_header(h);
        imgfmt::header_read r = imgfmt::decode_image_header(b.data(), b.size());
        EXPECT_EQ(r.condition, header_condition::ok);
        EXPECT_EQ(r.header.with_bases, with_bases);
        EXPECT_EQ(r.header.image_code_size, h.image_code_size);
        EXPECT_EQ(r.header.image_udata_size, h.image_udata_size);
        EXPECT_EQ(r.header.image_code_base, h.image_code_base);
        EXPECT_EQ(r.header.image_data_base, with_bases ? h.image_data_base : 0u);
        EXPECT_EQ(r.header.image_udata_base, with_bases ? h.image_udata_base : 0u);
        EXPECT_EQ(r.header.header_length(), with_bases ? 36u : 28u);
    }
}

TEST(ImageHeader, ConditionsInTheOrderTheyAreChecked) {
    struct row {
        const char* what;
        uint16_t magic;
        uint16_t no_reloc;
        size_t length;
        header_condition expected;
    } const rows[] = {
        {"27 bytes", 0x601A, 1, 27, header_condition::too_short},
        {"magic 0", 0x0000, 1, 28, header_condition::failed_link},
        {"foreign magic", 0x7f45, 1, 28, header_condition::bad_magic},
        {"foreign magic and short", 0x7f45, 1, 10, header_condition::too_short},
        {"relocations", 0x601A, 0, 28, header_condition::relocations},
        {"bases cut", 0x601B, 1, 35, header_condition::bases_cut},
        {"bases whole", 0x601B, 1, 36, header_condition::ok},
        {"plain header", 0x601A, 1, 28, header_condition::ok},
    };
    for (const row& r : rows) {
        image_header h = sample(true);
        h.image_magic = r.magic;
        h.image_no_reloc = r.no_reloc;
        std::vector<uint8_t> b = imgfmt::encode_image_header(h);
        EXPECT_EQ(imgfmt::decode_image_header(b.data(), r.length).condition, r.expected) << r.what;
    }
}

} // namespace
