// Every item form of the description language, with the bytes it must give.
#include <gtest/gtest.h>

#include "tests/tools/hex.h"
#include "tools/mkobj/fixture.h"

using mkobj_test::hex;

namespace {

// The item stream of a module that holds only `items`; a marker after them tells the items'
// own trailing zeros from the padding.
std::vector<uint8_t> item_bytes(const std::string& items) {
    std::vector<uint8_t> b = fixture::build_or_throw("module m\n" + items + "\nBYTES 99 77\n");
    // items_pos and named_pos are little-endian 16-bit header fields at bytes 26 and 28 that count
    // 4-byte units, so an items_pos of 9 puts the stream at byte 36.
    size_t items_pos = 4 * size_t(b[26] | b[27] << 8), named_pos = 4 * size_t(b[28] | b[29] << 8);
    std::vector<uint8_t> stream(b.begin() + items_pos, b.begin() + named_pos);
    // Only zeros are stripped and the marker ends in 77, so stripping stops at the marker and
    // zeros the items wrote themselves, such as the 00 of THEEND or USECOMN, stay.
    while (!stream.empty() && stream.back() == 0)
        stream.pop_back(); // the padding
    // Without the marker the test fails here and the whole stripped stream is returned, so the
    // EXPECT_EQ message still shows what was written.
    if (stream.size() < 2 || stream[stream.size() - 2] != 0x99 || stream.back() != 0x77)
        ADD_FAILURE() << "no marker after " << items;
    else
        stream.resize(stream.size() - 2);
    return stream;
}

struct item_case {
    const char* text;
    const char* bytes;
};

TEST(FixtureItems, EveryFormGivesItsBytes) {
    // The nibble forms keep the low 4 bits of their value in the code byte and the next 8 bits in
    // the byte after: MEDINT stores value + 2048, so 0 is 0x800 and gives 50 80, and SPACE stores
    // its count less one, so SPACE 17 gives 80 01; ABSDATA's code is 0x10 plus the byte count less
    // one.
    const item_case cases[] = {
        {"DATASEG USECODE USEDATA INTJSR CODESEG NLINE", "f0 f4 f5 f9 fe ff"},
        {"THEEND NLINE", "00 ff"},
        {"ABSDATA 4e", "10 4e"},
        {"ABSDATA 0 1 2 3 4 5 6 7 8 9 a b c d e ff",
         "1f 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e ff"},
        {"BYTES 0e e3 12", "0e e3 12"},
        {"EXPR NOT SMLINT 0", "2b 30"},
        {"EXPR LSH SMLINT 1 SMLINT 2", "2a 31 32"},
        {"EXPR NONE SMLINT 1 SMLINT 2 EXPR 15 SMLINT 3", "20 31 32 2f 33"},
        {"EXPR SEG EXPR HIGH EXPR LOW SMLINT 1", "2f 2d 2e 31"},
        {"SMLINT 0 SMLINT 15 SMLNEG -1 SMLNEG -16", "30 3f 40 4f"},
        {"MEDINT -2048 MEDINT 2047 MEDINT 0", "50 00 5f ff 50 80"},
        {"LCLSYM 0 GBLSYM 4095 CODEREF 18 DATAREF 1 BSSREF 16", "60 00 7f ff a2 01 b1 00 c0 01"},
        {"USECOMN 3", "93 00"},
        {"SPACE 1 SPACE 4096 SPACE 17", "80 00 8f ff 80 01"},
        {"SEGREL dst 4 SMLINT 1 SEGREL src 127 GBLSYM 2", "d0 84 31 d0 7f 72 00"},
        {"LRGINT -2 LRGINT 65535 LRGCODE 0xfffe LRGDATA 1 LRGBSS 2",
         "f3 fe ff f3 ff ff f7 fe ff f8 01 00 fb 02 00"},
        {"HUGINT 0x12345678 HUGINT -1", "fc 78 56 34 12 fc ff ff ff ff"},
        {"BEXPR SMLINT 1 BREL CODEREF 2 WREL LRGINT 3", "f1 31 f2 a2 00 fa f3 03 00"},
        {"LEXPR LEXPR HUGINT 1 STARTAD GBLSYM 0", "fd fd fc 01 00 00 00 f6 70 00"},
        {"INT 0 INT 15 INT -1 INT -16 INT 16 INT -17 INT 2047 INT -2048",
         "30 3f 40 4f 50 81 5f 7e 5f ff 50 00"},
        {"INT 2048 INT -2049 INT 32767 INT -32768", "f3 00 08 f3 ff f7 f3 ff 7f f3 00 80"},
        {"INT 32768 INT -32769", "fc 00 80 00 00 fc ff 7f ff ff"},
        // debug items: numbers big-endian, names with their NUL
        {"DBG_BLOCK 0xffff DBG_BLOCK 2", "01 ff ff 01 00 02"},
        {"DBG_AUTO x -4 i", "02 78 00 ff fc 69"},
        {"DBG_ARG p 8 **c", "03 70 00 00 08 2a 2a 63"},
        {"DBG_REG r 15 L DBG_ARG_REG q 0 v", "04 72 00 0f 4c 05 71 00 00 76"},
        {"DBG_STATIC s 3 f DBG_FILE_STATIC t 0x102 d", "06 73 00 00 03 66 07 74 00 01 02 64"},
        {"DBG_GLOBAL 1 :2", "08 00 01 3a 00 02"},
        {"DBG_TYPEDEF T \"*:0x201\"", "09 54 00 2a 3a 02 01"},
        {"DBG_STRUCT_TAG pt", "0a 70 74 00"},
        {"DBG_SOURCE_FILE a.c 0x12345678 DBG_SOURCE_LINE 300",
         "0c 61 2e 63 00 12 34 56 78 0d 01 2c"},
        {"DBG_STRUCT_DEF 1 3 6\n member x 0 i\n field f 2 3 5 I\n memberkind 3 y 4 C",
         "0b 00 01 00 03 00 06  01 78 00 00 00 69  02 66 00 00 02 03 05 49  03 79 00 00 04 43"},
        {"DBG_TYPEDEF \"a\\\"\\\\\\x80\" c", "09 61 22 5c 80 00 63"},
    };
    // As the INT cases show, INT takes the shortest form that holds its value: 0..15 SMLINT,
    // -16..-1 SMLNEG, -2048..2047 MEDINT, -32768..32767 LRGINT, anything else HUGINT, with LRGINT
    // and HUGINT operands little-endian while debug item numbers are big-endian.
    for (const item_case& c : cases)
        EXPECT_EQ(item_bytes(c.text), hex(c.bytes)) << c.text;
}

// Bytes placed at top level give the default code and data sizes; operands place nothing.
TEST(FixtureItems, DefaultSizesCountTopLevelBytes) {
    const struct {
        const char* items;
        uint32_t code, data;
    } cases[] = {
        {"ABSDATA 1 2 3", 3, 0},
        {"SMLINT 1 EXPR ADD GBLSYM 0 SMLINT 1 LRGCODE 4", 6, 0},
        {"HUGINT 1 LEXPR EXPR NEG SMLINT 1 BEXPR SMLINT 1 BREL SMLINT 2", 10, 0},
        {"WREL SMLINT 1 SEGREL dst 2 SMLINT 3 STARTAD LEXPR SMLINT 1", 4, 0},
        {"SPACE 100 USEDATA SPACE 10 USECODE INT 100000 USEDATA INT 1", 104, 12},
        {"USECOMN 1 SPACE 50 USEDATA NLINE DBG_SOURCE_LINE 3 BYTES 1 2", 0, 0},
        {"WREL\nEXPR SUB\nGBLSYM 1\nGBLSYM 2\nSMLINT 0", 4, 0},
    };
    // In the fifth case code is 100 from SPACE plus 4 for INT 100000, which needs HUGINT, and data
    // is 10 plus 2 for INT 1, so a top-level SMLINT places 2 bytes; the sixth case shows that
    // nothing counts under USECOMN and BYTES adds nothing even under USEDATA.
    for (const auto& c : cases) {
        std::vector<uint8_t> b = fixture::build_or_throw(std::string("module m\n") + c.items);
        // code_size and data_size are little-endian at bytes 10 and 14; only their low three bytes
        // are compared.
        EXPECT_EQ(b[10] | b[11] << 8 | b[12] << 16, int(c.code)) << c.items;
        EXPECT_EQ(b[14] | b[15] << 8 | b[16] << 16, int(c.data)) << c.items;
    }
}

} // namespace
