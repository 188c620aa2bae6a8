// Output images built from descriptions: both header sizes, defaults and payload forms.
#include <gtest/gtest.h>

#include "tests/tools/hex.h"
#include "tools/mkobj/fixture.h"

using mkobj_test::hex;

namespace {

TEST(FixtureImage, ShortHeaderWithDefaults) {
    std::vector<uint8_t> b = fixture::build_or_throw(R"(image
code_base 0x1000
bytes 4e 75
fill 3 0xff
pattern 3
data_base 0x2000       # not part of the 28-byte header
)");
    // The 28-byte header is the magic 0x601a, five big-endian 32-bit fields with code_size 8 (2 +
    // 3 + 3 payload bytes), the 32-bit code_base and a 16-bit no_reloc that reads 1 when not
    // given; pattern 3 writes 00 01 02.
    EXPECT_EQ(b, hex("60 1a  00 00 00 08  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                     "00 00 10 00  00 01"
                     "4e 75 ff ff ff 00 01 02"));
}

TEST(FixtureImage, LongHeaderWithEveryField) {
    std::vector<uint8_t> b = fixture::build_or_throw(R"(image
header 36
code_size 2
data_size 0x100
udata_size 3
symbols_size 4
reserved 5
code_base 6
no_reloc 0
data_base 0x2000
udata_base -1
pattern 258
fill 2
)");
    // Stated sizes win over what the payload holds: code_size 2 is written although 260 bytes (258
    // + 2) follow the 36-byte header, whose magic becomes 0x601b.
    ASSERT_EQ(b.size(), 36u + 260u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 36),
              hex("60 1b  00 00 00 02  00 00 01 00  00 00 00 03  00 00 00 04  00 00 00 05"
                  "00 00 00 06  00 00  00 00 20 00  ff ff ff ff"));
    // The pattern counts from 0 and wraps at 256, so byte 255 is ff and byte 256 is 00 again; the
    // last byte comes from fill 2, which writes zeros when no byte is given.
    EXPECT_EQ(b[36 + 255], 0xff);
    EXPECT_EQ(b[36 + 256], 0x00);
    EXPECT_EQ(b[36 + 257], 0x01);
    EXPECT_EQ(b[36 + 259], 0x00);
}

TEST(FixtureImage, MagicAndTruncate) {
    std::vector<uint8_t> b =
        fixture::build_or_throw("image\nmagic 0\nbytes 1 2 3\nappend 4\ntruncate 30\n");
    // 28 header bytes + 3 + 1 appended = 32, cut to 30.
    EXPECT_EQ(b.size(), 30u);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[5], 3); // code_size counts the payload, not the appended byte
}

} // namespace
