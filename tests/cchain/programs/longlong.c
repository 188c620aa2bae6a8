/* 64-bit multiply, divide, modulo and shifts on the 68000 (GCC calls __muldi3, __udivdi3,
   __umoddi3, __divdi3, __moddi3, __ashldi3, __lshrdi3 and __ashrdi3 for them): tables of
   operands with the results worked out beforehand, among them the edge values (the extremes,
   divisors of 32 bits and above, a divisor one above the dividend, shifts across the halves). */
#include "check.h"

struct unsigned_case {
    unsigned long long a, b, product, quotient, remainder;
};

struct signed_case {
    long long a, b, product, quotient, remainder;
};

struct shift_case {
    int n;
    unsigned long long left, logical_right, arithmetic_right;
};

static const struct unsigned_case unsigned_cases[] = {
    {0x0ULL, 0x1ULL, 0x0ULL, 0x0ULL, 0x0ULL},
    {0x7ULL, 0x2ULL, 0xeULL, 0x3ULL, 0x1ULL},
    {0xffffffffffffffffULL, 0x1ULL, 0xffffffffffffffffULL, 0xffffffffffffffffULL, 0x0ULL},
    {0xffffffffffffffffULL, 0xffffffffffffffffULL, 0x1ULL, 0x1ULL, 0x0ULL},
    {0xffffffffffffffffULL, 0x2ULL, 0xfffffffffffffffeULL, 0x7fffffffffffffffULL, 0x1ULL},
    {0x123456789abcdef0ULL, 0x10ULL, 0x23456789abcdef00ULL, 0x123456789abcdefULL, 0x0ULL},
    {0x123456789abcdef0ULL, 0x12345ULL, 0x666666666652e6b0ULL, 0x100005b00205ULL, 0xa497ULL},
    {0x8000000000000000ULL, 0x3ULL, 0x8000000000000000ULL, 0x2aaaaaaaaaaaaaaaULL, 0x2ULL},
    {0xfedcba9876543210ULL, 0x80000001ULL, 0x3a06d3a076543210ULL, 0x1fdb9752cULL, 0x789abce4ULL},
    {0xfedcba9876543210ULL, 0x100000000ULL, 0x7654321000000000ULL, 0xfedcba98ULL, 0x76543210ULL},
    {0xfedcba9876543210ULL, 0xfedcba9876543211ULL, 0xddc927701a9e7310ULL, 0x0ULL, 0xfedcba9876543210ULL},
    {0x8000000000000001ULL, 0x8000000000000000ULL, 0x8000000000000000ULL, 0x1ULL, 0x1ULL},
    {0xe8d4a51000ULL, 0xf4243ULL, 0xde0b96e25533000ULL, 0xf423dULL, 0x9ULL},
    {0xffffffffULL, 0x10000ULL, 0xffffffff0000ULL, 0xffffULL, 0xffffULL},
    {0x100000000ULL, 0xffffffffULL, 0xffffffff00000000ULL, 0x1ULL, 0x1ULL},
};

static const struct signed_case signed_cases[] = {
    {0LL, 1LL, 0LL, 0LL, 0LL},
    {7LL, 2LL, 14LL, 3LL, 1LL},
    {-7LL, 2LL, -14LL, -3LL, -1LL},
    {7LL, -2LL, -14LL, -3LL, 1LL},
    {-7LL, -2LL, 14LL, 3LL, -1LL},
    {LLONG_MIN, 1LL, LLONG_MIN, LLONG_MIN, 0LL},
    {LLONG_MIN, 2LL, 0LL, -4611686018427387904LL, 0LL},
    {9223372036854775807LL, LLONG_MIN, LLONG_MIN, 0LL, 9223372036854775807LL},
    {-1000000000000LL, 1000003LL, -1000003000000000000LL, -999997LL, -9LL},
    {123456789012345LL, -98765LL, 6253534306905297691LL, -1250005457LL, 51740LL},
    {-1LL, 4294967296LL, -4294967296LL, 0LL, -1LL},
    {9223372032559808512LL, -2147483647LL, -4294967296LL, -4294967296LL, 0LL},
};

static const struct shift_case shift_cases[] = {
    {0, 0xf0e1d2c3b4a59687ULL, 0xf0e1d2c3b4a59687ULL, 0xf0e1d2c3b4a59687ULL},
    {1, 0xe1c3a587694b2d0eULL, 0x7870e961da52cb43ULL, 0xf870e961da52cb43ULL},
    {4, 0xe1d2c3b4a596870ULL, 0xf0e1d2c3b4a5968ULL, 0xff0e1d2c3b4a5968ULL},
    {16, 0xd2c3b4a596870000ULL, 0xf0e1d2c3b4a5ULL, 0xfffff0e1d2c3b4a5ULL},
    {31, 0xda52cb4380000000ULL, 0x1e1c3a587ULL, 0xffffffffe1c3a587ULL},
    {32, 0xb4a5968700000000ULL, 0xf0e1d2c3ULL, 0xfffffffff0e1d2c3ULL},
    {33, 0x694b2d0e00000000ULL, 0x7870e961ULL, 0xfffffffff870e961ULL},
    {48, 0x9687000000000000ULL, 0xf0e1ULL, 0xfffffffffffff0e1ULL},
    {63, 0x8000000000000000ULL, 0x1ULL, 0xffffffffffffffffULL},
};

static const unsigned long long SHIFTED = 0xf0e1d2c3b4a59687ULL;

int main(void) {
    for (unsigned i = 0; i < sizeof unsigned_cases / sizeof unsigned_cases[0]; ++i) {
        const struct unsigned_case* c = &unsigned_cases[i];
        unsigned long long a = c->a, b = c->b;
        CHECK(OPAQUE(a) * OPAQUE(b) == c->product);
        CHECK(OPAQUE(a) / OPAQUE(b) == c->quotient);
        CHECK(OPAQUE(a) % OPAQUE(b) == c->remainder);
    }
    for (unsigned i = 0; i < sizeof signed_cases / sizeof signed_cases[0]; ++i) {
        const struct signed_case* c = &signed_cases[i];
        long long a = c->a, b = c->b;
        CHECK(OPAQUE(a) * OPAQUE(b) == c->product);
        CHECK(OPAQUE(a) / OPAQUE(b) == c->quotient);
        CHECK(OPAQUE(a) % OPAQUE(b) == c->remainder);
    }
    for (unsigned i = 0; i < sizeof shift_cases / sizeof shift_cases[0]; ++i) {
        const struct shift_case* c = &shift_cases[i];
        unsigned long long u = SHIFTED;
        long long s = (long long)SHIFTED;
        int n = c->n;
        CHECK(OPAQUE(u) << OPAQUE(n) == c->left);
        CHECK(OPAQUE(u) >> OPAQUE(n) == c->logical_right);
        CHECK((unsigned long long)(OPAQUE(s) >> OPAQUE(n)) == c->arithmetic_right);
    }
    return 25;
}
