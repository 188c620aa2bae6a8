// The module writer read back by the reader: what is written is what every program reads, in
// both orders of the parts; and a module whose header fields cannot hold it is refused.
#include <gtest/gtest.h>

#include "objfmt/obj_writer.h"
#include "tests/objfmt/stream_fixture.h"

namespace {

// Builds a module with every part filled: a named symbol whose value needs more than 16 bits and
// carries both counts, a second named symbol with only the global flag, a nameless local, and
// items that use literal data and global and local symbol references.
objfmt::module_out sample(bool tables_first) {
    objfmt::module_out m;
    m.magic = objfmt::MAGIC_LARGE_CODE;
    m.name = "writer";
    m.code_size = 6;
    m.data_size = 2;
    m.bss_size = 8;
    m.header_flags = objfmt::HEADER_SMALL_DATA;
    m.tables_first = tables_first;
    m.named = {
        {objfmt::KIND_PG,
         objfmt::SF_GLOBAL | objfmt::SF_VALUE_HIGH | objfmt::SF_CODE_COUNT | objfmt::SF_DATA_COUNT,
         0x12345, 3, 4, "far"},
        {objfmt::KIND_UN, objfmt::SF_GLOBAL, 0, 0, 0, "ext"}};
    m.locals = {{objfmt::KIND_DT, objfmt::SF_DATA_COUNT, 0, 0, 1, ""}};
    // The item bytes are compared verbatim after reading back, so each helper here must produce
    // exactly the bytes the reader expects.
    objfmt::put_absdata(m.items, (const uint8_t*)"\x4e\xb9", 2);
    m.items.push_back(objfmt::item_byte(objfmt::item_kind::LEXPR));
    objfmt::put_gblsym(m.items, 1);
    m.items.push_back(objfmt::item_byte(objfmt::item_kind::USEDATA));
    objfmt::put_lclsym(m.items, 0);
    m.items.push_back(objfmt::item_byte(objfmt::item_kind::THEEND));
    return m;
}

TEST(ModuleWriter, WritesWhatTheReaderReadsInBothOrders) {
    for (bool tables_first : {false, true}) {
        SCOPED_TRACE(tables_first ? "tables first" : "items first");
        const objfmt::module_out m = sample(tables_first);
        std::vector<uint8_t> bytes;
        std::string why;
        ASSERT_TRUE(objfmt::write_module(m, bytes, why)) << why;
        objfmt_test::byte_stream s(bytes);
        objfmt::module_header h;
        ASSERT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h),
                  objfmt::condition::OK);
        EXPECT_EQ(objfmt::module_name_text(h), "writer");
        EXPECT_EQ(h.magic, objfmt::MAGIC_LARGE_CODE);
        EXPECT_EQ(h.header_flags, objfmt::HEADER_SMALL_DATA);
        // The sizes 6, 2 and 8 sum to 16; only the sum is checked.
        EXPECT_EQ(h.code_size + h.data_size + h.bss_size, 16u);
        // module_len counts 4-byte units and covers all of the written output, header included.
        EXPECT_EQ(size_t(h.module_len) * 4, bytes.size());
        objfmt::symbol_tables t;
        ASSERT_EQ(objfmt::load_symbol_tables(s.in, 0, h, t), objfmt::condition::OK);
        ASSERT_EQ(t.named.size(), 2u);
        ASSERT_EQ(t.locals.size(), 1u);
        EXPECT_EQ(t.named[0].value(), 0x12345u);
        EXPECT_EQ(t.named[0].code_reloc_count, 3);
        EXPECT_EQ(t.named[0].data_reloc_count, 4);
        EXPECT_EQ(t.named[1].name, "ext");
        EXPECT_EQ(t.locals[0].data_reloc_count, 1);
        // The items are read raw from the header's position and must match m.items byte for byte
        // in either order of parts.
        ASSERT_TRUE(s.in.seek(objfmt::part_pos(0, h.items_pos)));
        std::vector<uint8_t> items(m.items.size());
        ASSERT_EQ(s.in.read(items.data(), items.size()), items.size());
        EXPECT_EQ(items, m.items);
    }
}

// module_len counts 4-byte units in 16 bits: 262140 bytes, header included, is the most.
TEST(ModuleWriter, RefusesWhatTheHeaderCannotHold) {
    objfmt::module_out m;
    // Fills the items so that the module, header included, is exactly 262140 bytes, the most
    // allowed.
    m.items.assign(262140 - objfmt::MODULE_HEADER_SIZE, 0);
    std::vector<uint8_t> bytes;
    std::string why;
    EXPECT_TRUE(objfmt::write_module(m, bytes, why)) << why;
    EXPECT_EQ(bytes.size(), 262140u);

    // One more byte gives 262141, which rounds up to 262144 bytes of whole 4-byte units and is
    // over the limit; the writer then leaves the output empty and says why.
    m.items.push_back(0);
    bytes.clear();
    EXPECT_FALSE(objfmt::write_module(m, bytes, why));
    EXPECT_EQ(why, "module length 262144 bytes is over 262140");
    EXPECT_TRUE(bytes.empty());
}

} // namespace
