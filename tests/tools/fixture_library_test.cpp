// Libraries built from descriptions: directory blocks with entries by label and by @N,
// modules between them, and a read-back through the library reader.
#include <gtest/gtest.h>

#include "lib/library.h"
#include "tests/support/test_support.h"
#include "tests/tools/hex.h"
#include "tools/mkobj/fixture.h"

using mkobj_test::hex;

namespace {

// Two blocks; the first names a module written after it, the second one by its extra label.
const char* const TWO_BLOCKS = R"(library
block
entry util _util           # resolved after layout: util lies after the second block
entry @0x300 raw
entry main "_main"
module main
order tables_first
named pg global 0 _main
THEEND
label second
block
entry second _x
module util
THEEND
)";

std::vector<uint8_t> slice(const std::vector<uint8_t>& b, size_t from, size_t n) {
    return std::vector<uint8_t>(b.begin() + from, b.begin() + from + n);
}

TEST(FixtureLibrary, TwoBlocksWithLabelAndOffsetEntries) {
    std::vector<uint8_t> b = fixture::build_or_throw(TWO_BLOCKS);
    // block 0 at 0, main at 2048 (unit 0x200, 52 bytes), block 1 at 2100 (unit 0x20d),
    // util at 4148 (unit 0x40d, 40 bytes)
    ASSERT_EQ(b.size(), 4188u);
    std::vector<uint8_t> block0 = hex("6a 61 0d 02  0d 04 5f 75 74 69 6c 00  00 03 72 61 77 00"
                                      "00 02 5f 6d 61 69 6e 00");
    EXPECT_EQ(slice(b, 0, block0.size()), block0);
    EXPECT_EQ(slice(b, block0.size(), 2048 - block0.size()),
              std::vector<uint8_t>(2048 - block0.size(), 0));
    EXPECT_EQ(slice(b, 2048, 52),
              hex("4a 41 6d 61 69 6e 00 00 00 00  00 00 00 00 00 00 00 00 00 00 00 00"
                  "01 00 00 00  0c 00 09 00 0c 00  0d 00  00 00"
                  "02 08 00 00 5f 6d 61 69 6e 00 00 00  00 00 00 00"));
    EXPECT_EQ(slice(b, 2100, 10), hex("6a 61 00 00  00 02 5f 78 00 00"));
    EXPECT_EQ(slice(b, 4148, 4), hex("4a 41 75 74"));

    host::in_file in;
    in.open_bytes(b);
    lib::member_walker walk(in);
    lib::member m;
    std::vector<uint64_t> starts;
    while (walk.next(m))
        starts.push_back(m.pos);
    EXPECT_EQ(starts, (std::vector<uint64_t>{0, 2048, 2100, 4148}));
    lib::directory_block block;
    ASSERT_TRUE(lib::read_directory_block(in, 0, block));
    std::vector<lib::directory_entry> entries = lib::block_entries(block);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].module_offset, 0x40d);
    EXPECT_EQ(entries[2].symbol_name, "_main");
}

TEST(FixtureLibrary, BlockFieldsOverridesAndTail) {
    std::vector<uint8_t> b = fixture::build_or_throw(R"(library
block
magic 0x1234
next 7
entry @0 hidden          # an entry at offset 0 reads as the end mark
module a
override module_len 0
THEEND
append de ad
truncate 2089
)");
    ASSERT_EQ(b.size(), 2089u);
    EXPECT_EQ(slice(b, 0, 12), hex("34 12 07 00 00 00 68 69 64 64 65 6e"));
    EXPECT_EQ(slice(b, 2048 + 32, 2), hex("00 00"));
    EXPECT_EQ(slice(b, 2086, 3), hex("00 00 de"));
}

TEST(FixtureLibrary, EmptyLibraryIsOneBlock) {
    std::vector<uint8_t> b = fixture::build_or_throw("library\nblock\n");
    std::vector<uint8_t> want(2048, 0);
    want[0] = 0x6a;
    want[1] = 0x61;
    EXPECT_EQ(b, want);
}

} // namespace
