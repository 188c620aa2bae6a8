#include <climits>
#include <gtest/gtest.h>

#include "objfmt/obj_reader.h"

namespace {

enum op : uint8_t { ADD = 1, SUB, MUL, DIV, MOD, AND, OR, XOR, RSH, LSH, NOT, NEG, HIGH, LOW, SEG };

struct arith_case {
    uint8_t op;
    int32_t a, b, expected;
};

TEST(Arithmetic, OperatorsGiveDefinedResultsOnEveryEdge) {
    const arith_case cases[] = {
        {ADD, INT32_MAX, 1, INT32_MIN},
        {SUB, INT32_MIN, 1, INT32_MAX},
        {MUL, 0x10000, 0x10000, 0},
        {MUL, -3, 7, -21},
        {DIV, -7, 2, -3},
        {MOD, -7, 2, -1},
        {MOD, 7, -2, 1},
        {DIV, 7, 0, 0},
        {MOD, 7, 0, 7},
        {DIV, INT32_MIN, -1, INT32_MIN},
        {MOD, INT32_MIN, -1, 0},
        {AND, 0x0F0F, 0x00FF, 0x000F},
        {OR, 0x0F00, 0x00F0, 0x0FF0},
        {XOR, 0xFF, 0x0F, 0xF0},
        {RSH, -8, 1, -4},
        {RSH, 0x40000000, 30, 1},
        {RSH, -8, 32, -1},
        {RSH, 8, 40, 0},
        {LSH, 1, 31, INT32_MIN},
        {LSH, 1, 32, 0},
        {LSH, 1, 0x10001, 2}, // the count is the low 16 bits of b
        {RSH, -1, 0x7FFF, -1},
        {NOT, 0, 0, -1},
        {NEG, 5, 0, -5},
        {NEG, INT32_MIN, 0, INT32_MIN},
        {SEG, 1, 0, -32768},
        {SEG, 0x8000, 0, 1},
        {SEG, 0x00FF, 0, int32_t(0xFFFFFF00)},
        {SEG, 0x12340000, 0, 0},
    };
    for (const auto& c : cases) {
        int32_t r = 12345;
        ASSERT_TRUE(objfmt::apply_operator(c.op, c.a, c.b, r)) << objfmt::operator_name(c.op);
        EXPECT_EQ(r, c.expected) << objfmt::operator_name(c.op) << " " << c.a << ", " << c.b;
    }
}

TEST(Arithmetic, NonArithmeticOperatorsAreRefused) {
    int32_t r;
    for (uint8_t op : {uint8_t(0), uint8_t(HIGH), uint8_t(LOW)})
        EXPECT_FALSE(objfmt::apply_operator(op, 1, 2, r)) << int(op);
}

TEST(Arithmetic, OperatorNamesAndOperandCounts) {
    EXPECT_STREQ(objfmt::operator_name(0), "");
    EXPECT_STREQ(objfmt::operator_name(LSH), "LSH");
    EXPECT_STREQ(objfmt::operator_name(SEG), "SEG");
    EXPECT_EQ(objfmt::operand_count(0), 2);
    EXPECT_EQ(objfmt::operand_count(LSH), 2);
    EXPECT_EQ(objfmt::operand_count(NOT), 1);
}

} // namespace
