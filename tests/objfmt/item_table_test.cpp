// Every item byte 0x00..0xFF belongs to exactly one row of the item table, and the reader, the
// dump tool and the fixture tool's grammar all agree with that row.
#include <gtest/gtest.h>

#include <sstream>

#include "dump/dump_context.h"
#include "objfmt/item_table.h"
#include "tests/objfmt/stream_fixture.h"
#include "tools/mkobj/items.h"

namespace {

using objfmt::item_kind;
using objfmt::item_row;
using objfmt::operand_form;
using testing_support::bytes;

// Operand bytes the reader takes after the item byte, by the row's form.
size_t own_operand_bytes(const item_row& row, uint8_t byte) {
    switch (row.form) {
    case operand_form::NONE:
    case operand_form::NIBBLE:
    case operand_form::DEBUG: return 0;
    case operand_form::LITERAL: return (byte & 0x0F) + 1u;
    case operand_form::NUMBER12:
    case operand_form::FLAG: return 1;
    case operand_form::U16: return 2;
    case operand_form::U32: return 4;
    }
    return 0;
}

// Zeros read as empty names, zero numbers and bad operand bytes; the 'i' ends a type.
bytes item_followed_by_padding(uint8_t byte) {
    bytes data{byte, 0, 0, 0, 0, 0, 0, 0, 'i'};
    data.resize(data.size() + 20, 0);
    return data;
}

TEST(ItemTable, EveryByteHasExactlyOneRow) {
    int rows_of[256] = {};
    for (const item_row& row : objfmt::item_table()) {
        ASSERT_LE(row.first, row.last) << row.name;
        for (unsigned b = row.first; b <= row.last; ++b)
            ++rows_of[b];
    }
    for (unsigned b = 0; b < 256; ++b) {
        EXPECT_EQ(rows_of[b], 1) << std::hex << b;
        const item_row& row = objfmt::item_row_of(uint8_t(b));
        EXPECT_TRUE(row.first <= b && b <= row.last) << std::hex << b;
    }
}

TEST(ItemTable, TheReaderTakesEachRowsOperandBytes) {
    for (unsigned b = 0; b < 256; ++b) {
        const item_row& row = objfmt::item_row_of(uint8_t(b));
        objfmt_test::byte_stream s(item_followed_by_padding(uint8_t(b)));
        objfmt::loader_item item;
        ASSERT_EQ(objfmt::read_item(s.in, item), objfmt::condition::OK) << std::hex << b;
        EXPECT_EQ(item.kind, row.kind) << std::hex << b;
        EXPECT_EQ(s.in.tell(), 1 + own_operand_bytes(row, uint8_t(b))) << std::hex << b;
        EXPECT_EQ(item.operands_follow != 0, row.expression) << std::hex << b;
    }
}

TEST(ItemTable, TheDumpShowsEachRowAndCountsWhatItPlaces) {
    for (unsigned b = 0; b < 256; ++b) {
        const item_row& row = objfmt::item_row_of(uint8_t(b));
        objfmt_test::byte_stream s(item_followed_by_padding(uint8_t(b)));
        std::ostringstream out;
        dump::dump_context ctx(out, s.in);
        std::string line;
        const dump::item_result r = dump::dump_item(ctx, line);
        ASSERT_NE(r, dump::item_result::CUT) << std::hex << b;
        const bool unknown = line.find("Unknown loader item") != std::string::npos;
        const bool unassigned =
            row.kind == item_kind::UNASSIGNED_LOW || row.kind == item_kind::UNASSIGNED_CLASS;
        EXPECT_EQ(unknown, unassigned) << std::hex << b << ": " << line;
        // With zero operand bytes, ABSDATA and SPACE both place n + 1 bytes.
        const unsigned placed =
            row.placed == objfmt::PLACED_BY_OPERAND ? (b & 0x0F) + 1u : row.placed;
        EXPECT_EQ(ctx.counter(), placed) << std::hex << b << ": " << line;
    }
}

// Operands for one item of each form, as a fixture line writes them.
std::string sample_operands(const item_row& row) {
    const std::string operand = row.expression ? " SMLINT 1" : "";
    switch (row.form) {
    case operand_form::NONE:
    case operand_form::DEBUG: return operand;
    case operand_form::NIBBLE:
        return row.kind == item_kind::EXPR     ? " NEG SMLINT 1"
               : row.kind == item_kind::SMLNEG ? " -1"
                                               : " 1";
    case operand_form::LITERAL: return " aa";
    case operand_form::NUMBER12:
    case operand_form::U16:
    case operand_form::U32: return " 1";
    case operand_form::FLAG: return " dst 2" + operand;
    }
    return "";
}

TEST(ItemTable, TheFixtureGrammarNamesEveryAssignedRow) {
    for (const item_row& row : objfmt::item_table()) {
        const bool unassigned =
            row.kind == item_kind::UNASSIGNED_LOW || row.kind == item_kind::UNASSIGNED_CLASS;
        EXPECT_EQ(fixture::starts_items(row.name), !unassigned) << row.name;
        if (unassigned || row.form == operand_form::DEBUG) continue; // debug: own tests
        bytes file = objfmt_test::module_bytes("module m\n" + std::string(row.name) +
                                               sample_operands(row) + "\nTHEEND\n");
        objfmt_test::byte_stream s(file);
        objfmt::module_header h;
        ASSERT_EQ(objfmt::read_module_header(s.in, 0, objfmt::ACCEPT_ALL, h),
                  objfmt::condition::OK);
        ASSERT_TRUE(s.in.seek(objfmt::part_pos(0, h.items_pos)));
        objfmt::loader_item item;
        ASSERT_EQ(objfmt::read_item(s.in, item), objfmt::condition::OK) << row.name;
        EXPECT_EQ(item.kind, row.kind) << row.name;
    }
}

} // namespace
