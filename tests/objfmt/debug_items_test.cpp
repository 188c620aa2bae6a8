#include <gtest/gtest.h>

#include "tests/objfmt/stream_fixture.h"

namespace {

using objfmt::condition;

// Reads the debug items of a module described as fixture text.
std::vector<objfmt::debug_item> read_debug_items(const std::string& items) {
    objfmt_test::byte_stream s(objfmt_test::module_bytes("module m\n" + items + "\nTHEEND\n"));
    objfmt::module_header h;
    EXPECT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h), condition::OK);
    s.in.seek(objfmt::part_pos(0, h.items_pos));
    std::vector<objfmt::debug_item> result;
    for (;;) {
        objfmt::loader_item item;
        if (objfmt::read_item(s.in, item) != condition::OK ||
            item.kind == objfmt::item_kind::THEEND)
            break;
        EXPECT_EQ(objfmt::item_row_of(item.code).form, objfmt::operand_form::DEBUG)
            << int(item.code);
        objfmt::debug_item d;
        EXPECT_EQ(objfmt::read_debug_item(s.in, item.kind, d), condition::OK);
        result.push_back(d);
    }
    return result;
}

TEST(DebugItems, EveryItemReadsItsOperandsInOrder) {
    auto d = read_debug_items(R"(
DBG_BLOCK 0xFFFF
DBG_AUTO count -4 i
DBG_ARG_REG p 9 **c
DBG_STATIC buf 3 ":2"
DBG_FILE_STATIC table 1 L
DBG_GLOBAL 2 v
DBG_TYPEDEF word I
DBG_STRUCT_TAG point
DBG_SOURCE_FILE main.c 0x00010002
DBG_SOURCE_LINE 42
)");
    ASSERT_EQ(d.size(), 10u);
    EXPECT_EQ(d[0].number, 0xFFFF);
    EXPECT_EQ(d[1].name, "count");
    EXPECT_EQ(d[1].frame_offset, -4);
    EXPECT_EQ(d[1].type.bytes, "i");
    EXPECT_EQ(d[2].reg, 9);
    EXPECT_EQ(d[2].type.bytes, "**c");
    EXPECT_EQ(d[3].number, 3);
    EXPECT_EQ(d[3].type.bytes, ":");
    EXPECT_TRUE(d[3].type.has_tag);
    EXPECT_EQ(d[3].type.tag, 2);
    EXPECT_EQ(d[4].name, "table");
    EXPECT_EQ(d[5].number, 2);
    EXPECT_EQ(d[5].type.bytes, "v");
    EXPECT_EQ(d[6].name, "word");
    EXPECT_EQ(d[7].name, "point");
    EXPECT_EQ(d[8].date_high, 1);
    EXPECT_EQ(d[8].date_low, 2);
    EXPECT_EQ(d[9].number, 42);
}

TEST(DebugItems, StructDefinitionMembersAndBitFields) {
    auto d = read_debug_items(R"(
DBG_STRUCT_DEF 1 3 8
  member x 0 i
  field f 2 3 5 *I
  memberkind 3 y 4 ":1"
DBG_SOURCE_LINE 7
)");
    ASSERT_EQ(d.size(), 2u);
    ASSERT_EQ(d[0].members.size(), 3u);
    EXPECT_EQ(d[0].size, 8);
    EXPECT_EQ(d[0].members[1].member_kind, 2);
    EXPECT_EQ(d[0].members[1].bit_pos, 3);
    EXPECT_EQ(d[0].members[1].bit_width, 5);
    EXPECT_EQ(d[0].members[1].type.bytes, "*I");
    EXPECT_EQ(d[0].members[2].member_kind, 3);
    EXPECT_EQ(d[0].members[2].offset, 4);
    EXPECT_EQ(d[0].members[2].type.tag, 1);
    EXPECT_EQ(d[1].number, 7); // the stream stayed in step
}

TEST(DebugItems, TypeLimitAndEndOfFileInsideAType) {
    objfmt_test::byte_stream s({'*', '*', '*', '*', 'c', '*', '*'});
    objfmt::type_string t;
    ASSERT_EQ(objfmt::read_type(s.in, t, 3), condition::OK);
    EXPECT_EQ(t.bytes, "***");
    EXPECT_TRUE(t.cut);
    EXPECT_EQ(objfmt::read_type(s.in, t), condition::END_OF_FILE);
}

TEST(DebugItems, RegisterNames) {
    EXPECT_STREQ(objfmt::register_name(0), "d2");
    EXPECT_STREQ(objfmt::register_name(9), "a6");
    EXPECT_STREQ(objfmt::register_name(15), "fp7");
    EXPECT_EQ(objfmt::register_name(16), nullptr);
}

} // namespace
