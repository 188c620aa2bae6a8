#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/objfmt/stream_fixture.h"

namespace {

using objfmt::condition;
using testing_support::bytes;

struct item_case {
    bytes in;
    objfmt::item_kind kind;
    uint16_t number;
    int32_t value;
    uint8_t operands_follow;
    size_t consumed;
};

TEST(ReadItem, DecodesEveryItemClassAndOperandForm) {
    using K = objfmt::item_kind;
    const item_case cases[] = {
        {{0x00}, K::THEEND, 0, 0, 0, 1},                  // THEEND
        {{0x05}, K::DBG_ARG_REG, 0, 0, 0, 1},             // a debug item: its operands are not read
        {{0x10, 0xAB}, K::ABSDATA, 0, 0, 0, 2},           // ABSDATA, one byte
        {{0x2A}, K::EXPR, 0, 0, 2, 1},                    // EXPR LSH: two operands follow
        {{0x2B}, K::EXPR, 0, 0, 1, 1},                    // EXPR NOT: one
        {{0x20}, K::EXPR, 0, 0, 2, 1},                    // EXPR 0 also reads two
        {{0x30}, K::SMLINT, 0, 0, 0, 1},                  // SMLINT 0
        {{0x4F}, K::SMLNEG, 0, -16, 0, 1},                // SMLNEG
        {{0x50, 0x00}, K::MEDINT, 0, -2048, 0, 2},        // MEDINT
        {{0x5F, 0xFF}, K::MEDINT, 4095, 2047, 0, 2},      // MEDINT
        {{0x63, 0x12}, K::LCLSYM, 0x123, 0, 0, 2},        // LCLSYM
        {{0x71, 0x00}, K::GBLSYM, 1, 0, 0, 2},            // GBLSYM
        {{0x8F, 0xFF}, K::SPACE, 4095, 0, 0, 2},          // SPACE of 4096 bytes
        {{0x80, 0x00}, K::SPACE, 0, 0, 0, 2},             // SPACE of 1 byte
        {{0x92, 0x00}, K::USECOMN, 2, 0, 0, 2},           // USECOMN
        {{0xA4, 0x01}, K::CODEREF, 0x14, 0, 0, 2},        // CODEREF
        {{0xB0, 0x10}, K::DATAREF, 0x100, 0, 0, 2},       // DATAREF
        {{0xCF, 0x00}, K::BSSREF, 0xF, 0, 0, 2},          // BSSREF
        {{0xD0, 0x84}, K::SEGREL, 0, 0, 1, 2},            // SEGREL: its byte, then an operand
        {{0xE3}, K::UNASSIGNED_CLASS, 0, 0, 0, 1},        // unassigned
        {{0xF3, 0xFE, 0xFF}, K::LRGINT, 0, -2, 0, 3},     // LRGINT
        {{0xF8, 0xFE, 0xFF}, K::LRGDATA, 0, 65534, 0, 3}, // LRGDATA
        {{0xFC, 0x78, 0x56, 0x34, 0x12}, K::HUGINT, 0, 0x12345678, 0, 5}, // HUGINT
        {{0xF2}, K::BREL, 0, 0, 1, 1},                                    // BREL
        {{0xF6}, K::STARTAD, 0, 0, 1, 1},                                 // STARTAD
        {{0xFF}, K::NLINE, 0, 0, 0, 1},                                   // NLINE
    };
    for (const auto& c : cases) {
        bytes data = c.in;
        data.push_back(0x99); // a byte that must not be consumed
        objfmt_test::byte_stream s(data);
        objfmt::loader_item item;
        ASSERT_EQ(objfmt::read_item(s.in, item), condition::OK) << int(c.in[0]);
        EXPECT_EQ(item.code, c.in[0]);
        EXPECT_EQ(item.kind, c.kind) << int(c.in[0]);
        EXPECT_EQ(item.number, c.number) << int(c.in[0]);
        EXPECT_EQ(item.value, c.value) << int(c.in[0]);
        EXPECT_EQ(item.operands_follow, c.operands_follow) << int(c.in[0]);
        EXPECT_EQ(s.in.tell(), c.consumed) << int(c.in[0]);
    }
}

TEST(ReadItem, AbsdataCarriesItsLiteralBytes) {
    bytes data{0x1F};
    for (int i = 0; i < 16; ++i)
        data.push_back(uint8_t(0xE0 + i));
    objfmt_test::byte_stream s(data);
    objfmt::loader_item item;
    ASSERT_EQ(objfmt::read_item(s.in, item), condition::OK);
    ASSERT_EQ(item.data_len, 16);
    EXPECT_EQ(item.data[0], 0xE0);
    EXPECT_EQ(item.data[15], 0xEF);
}

TEST(ReadItem, OperandBytesCutByTheEndOfTheFileGiveEndOfFile) {
    for (const bytes& data :
         {bytes{}, bytes{0x12, 0xAA}, bytes{0x71}, bytes{0xFC, 1, 2, 3}, bytes{0xD0}}) {
        objfmt_test::byte_stream s(data);
        objfmt::loader_item item;
        EXPECT_EQ(objfmt::read_item(s.in, item), condition::END_OF_FILE) << data.size();
    }
}

// What a stream holds, item by item: the literal bytes between two other items as one entry,
// every other item as its byte and position, and how the stream ended.
std::vector<std::string> items_seen(objfmt::stream& in, size_t room) {
    std::vector<std::string> seen;
    std::string literal;
    std::vector<uint8_t> out(room);
    for (;;) {
        if (room > 0) {
            if (const size_t n = objfmt::read_literal_run(in, out)) {
                literal.append(out.begin(), out.begin() + static_cast<long>(n));
                continue;
            }
        }
        objfmt::loader_item item;
        const condition c = objfmt::read_item(in, item);
        if (c == condition::OK && item.kind == objfmt::item_kind::ABSDATA) {
            literal.append(item.data, item.data + item.data_len);
            continue;
        }
        seen.push_back(literal);
        literal.clear();
        if (c != condition::OK) {
            seen.push_back("end at " + std::to_string(in.tell()));
            return seen;
        }
        seen.push_back(std::to_string(item.code) + " at " + std::to_string(item.item_pos));
    }
}

// Runs decoded from the read-ahead give what read_item gives item by item: across the
// read-ahead's refills (the stream is 200 KB), when the room runs out inside a run, and at a
// file cut inside an item.
TEST(ReadLiteralRun, GivesWhatReadItemGivesItemByItem) {
    bytes data;
    uint32_t x = 12345;
    auto next = [&](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    while (data.size() < 200000) {
        const uint32_t pick = next(20);
        if (pick == 0) {
            data.insert(data.end(), {0x80, 0x07}); // SPACE
        } else if (pick == 1) {
            data.push_back(0xFF); // NLINE
        } else {
            const uint32_t n = next(16) + 1;
            data.push_back(static_cast<uint8_t>(0x10 + n - 1));
            for (uint32_t i = 0; i < n; ++i)
                data.push_back(static_cast<uint8_t>(next(256)));
        }
    }
    for (const bytes& stream : {data, bytes(data.begin(), data.end() - 3), bytes{0x1F, 1, 2}}) {
        objfmt_test::byte_stream reference(stream);
        const std::vector<std::string> want = items_seen(reference.in, 0);
        for (size_t room : {5, 16, 37, 4096}) {
            objfmt_test::file_stream s(stream); // items cut by the buffer's edge
            EXPECT_EQ(items_seen(s.in, room), want) << "room " << room << ", " << stream.size();
        }
    }
}

TEST(ReadExpression, ReadsPrefixTreesInFileOrder) {
    // EXPR SUB (EXPR NEG (SMLINT 3)) (LEXPR (GBLSYM 2)), then one byte that is not read
    objfmt_test::byte_stream s({0x22, 0x2C, 0x33, 0xFD, 0x72, 0x00, 0x99});
    objfmt::expression e;
    ASSERT_EQ(objfmt::read_expression(s.in, e), condition::OK);
    ASSERT_EQ(e.nodes.size(), 5u);
    EXPECT_EQ(e.nodes[0].kind, objfmt::node_kind::OPERATOR);
    EXPECT_EQ(e.nodes[0].op, 2);
    EXPECT_EQ(e.nodes[1].depth, 1u);
    EXPECT_EQ(e.nodes[2].depth, 2u);
    EXPECT_EQ(e.nodes[3].kind, objfmt::node_kind::LONG_CONTEXT);
    EXPECT_EQ(e.nodes[4].number, 2);
    EXPECT_EQ(e.nodes[4].depth, 2u);
    EXPECT_EQ(s.in.tell(), 6u);
}

TEST(ReadExpression, ABadByteBecomesALeafAndReadingStaysInStep) {
    // EXPR ADD (0x81: cannot begin an operand) (SMLINT 4)
    objfmt_test::byte_stream s({0x21, 0x81, 0x34});
    objfmt::expression e;
    ASSERT_EQ(objfmt::read_expression(s.in, e), condition::BAD_OPERAND);
    ASSERT_EQ(e.nodes.size(), 3u);
    EXPECT_EQ(e.nodes[1].kind, objfmt::node_kind::BAD);
    EXPECT_EQ(e.nodes[1].code, 0x81);
    EXPECT_EQ(e.nodes[1].pos, 2u); // the position after the bad byte
    EXPECT_EQ(e.nodes[2].kind, objfmt::node_kind::LEAF);
}

TEST(ReadExpression, DumpModeTakesAWordAfterSingleByteCodes) {
    objfmt_test::byte_stream s({0xF1, 0x12, 0x34, 0x99});
    objfmt::expression e;
    ASSERT_EQ(objfmt::read_expression(s.in, e, objfmt::expression_mode::DUMP),
              condition::BAD_OPERAND);
    ASSERT_TRUE(e.nodes[0].has_word);
    EXPECT_EQ(e.nodes[0].word, 0x1234);
    EXPECT_EQ(s.in.tell(), 3u);
}

TEST(ReadExpression, EndOfFileInsideAnExpression) {
    objfmt_test::byte_stream s({0x21, 0x33});
    objfmt::expression e;
    EXPECT_EQ(objfmt::read_expression(s.in, e), condition::END_OF_FILE);
}

TEST(ReadExpression, DeepNestingNeedsNoRecursion) {
    bytes data(200000, 0x2C); // NEG NEG NEG ... SMLINT 1
    data.push_back(0x31);
    objfmt_test::byte_stream s(data);
    objfmt::expression e;
    ASSERT_EQ(objfmt::read_expression(s.in, e), condition::OK);
    ASSERT_EQ(e.nodes.size(), data.size());
    EXPECT_EQ(e.nodes.back().value, 1);
}

TEST(ItemNames, NameEveryCode) {
    EXPECT_STREQ(objfmt::item_name(0x00), "THEEND");
    EXPECT_STREQ(objfmt::item_name(0x7F), "GBLSYM");
    EXPECT_STREQ(objfmt::item_name(0xD3), "SEGREL");
    EXPECT_STREQ(objfmt::item_name(0xF9), "INTJSR");
    EXPECT_STREQ(objfmt::item_name(0xFE), "CODESEG");
}

} // namespace
