// Object modules built from descriptions: exact bytes of header, item stream and symbol
// tables in both orders, and a read-back through the shared object reader.
#include <gtest/gtest.h>

#include "objfmt/obj_reader.h"
#include "tests/support/test_support.h"
#include "tests/tools/hex.h"
#include "tools/mkobj/fixture.h"

using mkobj_test::hex;

namespace {

// Two named symbols and one local whose relocation counts the read-back checks, and items that
// switch between code and data so both default sizes are nonzero.
const char* const MODULE_BODY = R"(
named pg global|code 4 _main code=1
named un high|code|data 0x12345 far code=2 data=3
local dt data 8 data=5
ABSDATA 4e 75
WREL EXPR ADD GBLSYM 3 SMLINT 4
USEDATA HUGINT 7 USECODE SPACE 3
THEEND
)";

// Header fields after the magic and the name, as the reader decodes them.
struct layout {
    uint32_t code_size, data_size;
    // The positions and the module length count 4-byte units, which the byte-size check in
    // check_round_trip relies on.
    uint16_t items_pos, named_pos, locals_pos, module_len;
};

// Reads the bytes back through objfmt, so what the writer lays out must be what the reader
// accepts, and compares header, tables and top-level item codes with `want` and MODULE_BODY.
void check_round_trip(const std::vector<uint8_t>& bytes, const layout& want) {
    host::in_file in;
    in.open_bytes(bytes);
    objfmt::module_header h;
    ASSERT_EQ(objfmt::read_module_header(in, 0, objfmt::ACCEPT_ALL, h), objfmt::condition::OK);
    EXPECT_EQ(objfmt::module_name_text(h), "main");
    EXPECT_EQ(h.code_size, want.code_size);
    EXPECT_EQ(h.data_size, want.data_size);
    EXPECT_EQ(h.items_pos, want.items_pos);
    EXPECT_EQ(h.named_pos, want.named_pos);
    EXPECT_EQ(h.locals_pos, want.locals_pos);
    EXPECT_EQ(h.module_len, want.module_len);
    EXPECT_EQ(size_t(h.module_len) * 4, bytes.size());

    objfmt::symbol_tables t;
    ASSERT_EQ(objfmt::load_symbol_tables(in, 0, h, t), objfmt::condition::OK);
    ASSERT_EQ(t.named.size(), 2u);
    ASSERT_EQ(t.locals.size(), 1u);
    // named[1] is the symbol whose value 0x12345 needs more than 16 bits.
    EXPECT_EQ(t.named[1].name, "far");
    EXPECT_EQ(t.named[1].value(), 0x12345u);
    EXPECT_EQ(t.named[1].code_reloc_count, 2);
    EXPECT_EQ(t.named[1].data_reloc_count, 3);
    EXPECT_EQ(t.locals[0].data_reloc_count, 5);

    ASSERT_TRUE(in.seek(objfmt::part_pos(0, h.items_pos)));
    std::vector<uint8_t> codes;
    objfmt::loader_item item;
    // read_item tells in operands_follow how many expressions come after an item; each is read and
    // dropped so the next read starts at an item, and the loop ends after THEEND.
    do {
        ASSERT_EQ(objfmt::read_item(in, item), objfmt::condition::OK);
        codes.push_back(item.code);
        for (int i = 0; i < item.operands_follow; ++i) {
            objfmt::expression e;
            ASSERT_EQ(objfmt::read_expression(in, e), objfmt::condition::OK);
        }
    } while (item.kind != objfmt::item_kind::THEEND);
    // WREL's operand 21 73 00 34 therefore does not appear, while HUGINT's value and SPACE's count
    // are read as part of their items.
    EXPECT_EQ(codes, hex("11 fa f5 fc f4 82 00"));
}

TEST(FixtureModule, ItemsFirstIsTheDefaultOrder) {
    std::vector<uint8_t> b = fixture::build_or_throw(std::string("module main\n") + MODULE_BODY);
    // The header holds named_count 2, local_count 1, then items_pos 9, named_pos 14, locals_pos 21
    // and module_len 23 in 4-byte units (bytes 36, 56, 84 and 92) and zero flags.
    EXPECT_EQ(b, hex("4a 41  6d 61 69 6e 00 00 00 00"        // magic, name
                     "07 00 00 00  04 00 00 00  00 00 00 00" // code 2+2+3, data 4, bss
                     "02 00 01 00  09 00 0e 00 15 00  17 00  00 00"
                     // items at 36: 18 bytes and 2 of padding
                     "11 4e 75  fa 21 73 00 34  f5 fc 07 00 00 00  f4 82 00 00  00 00"
                     // named table at 56: 26 bytes and 2 of padding
                     "02 0c 04 00 01 00 5f 6d 61 69 6e 00"
                     "07 34 45 23 01 00 02 00 03 00 66 61 72 00  00 00"
                     // local table at 84
                     "03 20 08 00 05 00  00 00"));
    check_round_trip(b, {7, 4, 9, 14, 21, 23});
}

TEST(FixtureModule, TablesFirstPutsTheItemStreamLast) {
    std::vector<uint8_t> b =
        fixture::build_or_throw(std::string("module main\norder tables_first\n") + MODULE_BODY);
    ASSERT_EQ(b.size(), 92u);
    // With tables first the named table starts right after the header at unit 9, the locals at 16
    // (36 + 28 bytes) and the items at 18 (64 + 8), and the module is still 23 units long.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 26, b.begin() + 34), hex("12 00 09 00 10 00 17 00"));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 36, b.begin() + 40), hex("02 0c 04 00"));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 72, b.begin() + 75), hex("11 4e 75"));
    check_round_trip(b, {7, 4, 18, 9, 16, 23});
}

TEST(FixtureModule, HeaderStatementsAndSeveralModules) {
    // The first module has no items, not even THEEND, so its three positions and its length are
    // all 9, the bare 36-byte header, and its sizes are the stated ones rather than counted.
    std::vector<uint8_t> b = fixture::build_or_throw(R"(
module ""              # no name
magic large
code_size 0x100
data_size 2
bss_size 0x12345
header_flags short_code_refs|small_data
module abcdefgh
magic 0xCF56
small_data
THEEND
)");
    // Header numbers are little-endian (0xCF56 is 56 cf); an eight-letter name fills its field
    // with no NUL; short_code_refs|small_data gives 0xc000 and small_data alone 0x4000; the second
    // module follows directly, with THEEND and 3 padding bytes at unit 9.
    EXPECT_EQ(b, hex("0c 02 00 00 00 00 00 00 00 00  00 01 00 00  02 00 00 00  45 23 01 00"
                     "00 00 00 00  09 00 09 00 09 00  09 00  00 c0"
                     "56 cf 61 62 63 64 65 66 67 68  00 00 00 00  00 00 00 00  00 00 00 00"
                     "00 00 00 00  09 00 0a 00 0a 00  0a 00  00 40  00 00 00 00"));
}

// Overrides change only the header; append and truncate act on the whole finished file.
TEST(FixtureModule, OverridesAppendAndTruncate) {
    std::vector<uint8_t> b = fixture::build_or_throw(R"(
module m
override named_count 7
override local_count 0xffff
override items_pos 1
override named_pos 2
override locals_pos 3
override module_len 4
named ab 0 1 x
THEEND
append 01 02 03     # after the 48 bytes of the module
truncate 50         # keeps two of the appended bytes
)");
    // The header keeps every overridden count and position while the named entry still lies at
    // byte 40; 48 bytes + 3 appended = 51, cut to 50.
    EXPECT_EQ(b, hex("4a 41 6d 00 00 00 00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"
                     "07 00 ff ff 01 00 02 00 03 00 04 00 00 00"
                     "00 00 00 00  01 00 01 00 78 00 00 00  01 02"));
}

} // namespace
