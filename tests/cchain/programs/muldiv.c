/* 32-bit multiply, divide and modulo, signed and unsigned, on the 68000 (which has only 16-bit
   multiply and divide instructions, so GCC calls __mulsi3, __divsi3, __modsi3, __udivsi3 and
   __umodsi3): a table of operands with the results worked out beforehand, among them the
   edge values (zero, one, the extremes, divisors of 16 bits and above, above 2^31). */
#include "check.h"

struct signed_case {
    int a, b, product, quotient, remainder;
};

struct unsigned_case {
    unsigned a, b, product, quotient, remainder;
};

static const struct signed_case signed_cases[] = {
    {0, 1, 0, 0, 0},
    {7, 2, 14, 3, 1},
    {-7, 2, -14, -3, -1},
    {7, -2, -14, -3, 1},
    {-7, -2, 14, 3, -1},
    {100000, 3, 300000, 33333, 1},
    {123456789, 1000, -1097262584, 123456, 789},
    {-2147483647 - 1, 1, -2147483647 - 1, -2147483647 - 1, 0},
    {-2147483647 - 1, 2, 0, -1073741824, 0},
    {-2147483647 - 1, 65536, 0, -32768, 0},
    {-2147483647 - 1, 2147483647, -2147483647 - 1, -1, -1},
    {2147483647, -2147483647 - 1, -2147483647 - 1, 0, 2147483647},
    {2147483647, 65535, 2147418113, 32768, 32767},
    {-1000000, 65537, -1112490560, -15, -16945},
    {46341, 46341, -2147479015, 1, 0},
    {-1, -1, 1, 1, 0},
};

static const struct unsigned_case unsigned_cases[] = {
    {0, 1, 0, 0, 0},
    {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 1},
    {0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 1, 0},
    {0xFFFFFFFFu, 2, 0xFFFFFFFEu, 0x7FFFFFFFu, 1},
    {0xFFFFFFFFu, 0xFFFFu, 0xFFFF0001u, 0x10001u, 0},
    {0xFFFFFFFFu, 0x10000u, 0xFFFF0000u, 0xFFFFu, 0xFFFFu},
    {0xFFFFFFFFu, 0x10001u, 0xFFFEFFFFu, 0xFFFFu, 0},
    {0xFFFFFFFEu, 0x80000000u, 0, 1, 0x7FFFFFFEu},
    {0x80000000u, 0x80000001u, 0x80000000u, 0, 0x80000000u},
    {0xFFFFFFFFu, 0x80000001u, 0x7FFFFFFFu, 1, 0x7FFFFFFEu},
    {0x12345678u, 0x9ABCu, 0xDA73B020u, 0x1E1Eu, 0x2C70u},
    {0xDEADBEEFu, 0x12345u, 0x84DE236Bu, 0xC3B6u, 0x11CE1u},
    {65536u, 65536u, 0, 1, 0},
};

int main(void)
{
    for (unsigned i = 0; i < sizeof signed_cases / sizeof signed_cases[0]; ++i) {
        const struct signed_case *c = &signed_cases[OPAQUE(i)];
        int a = c->a, b = c->b;
        CHECK(a * b == c->product);
        CHECK(a / b == c->quotient);
        CHECK(a % b == c->remainder);
    }
    for (unsigned i = 0; i < sizeof unsigned_cases / sizeof unsigned_cases[0]; ++i) {
        const struct unsigned_case *c = &unsigned_cases[OPAQUE(i)];
        unsigned a = c->a, b = c->b;
        CHECK(a * b == c->product);
        CHECK(a / b == c->quotient);
        CHECK(a % b == c->remainder);
    }
    return 20;
}
