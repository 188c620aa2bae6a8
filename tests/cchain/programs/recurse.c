/* Recursion: a doubly recursive function, Ackermann's function (deep nesting), mutual
   recursion between two functions, and a recursion that keeps a frame of locals on the stack. */
#include "check.h"

static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

static int ackermann(int m, int n)
{
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

int is_odd(int n);
int is_even(int n) { return n == 0 ? 1 : is_odd(n - 1); }
int is_odd(int n) { return n == 0 ? 0 : is_even(n - 1); }

static int sum_digits(const char *s, int depth)
{
    char frame[16];
    if (!*s)
        return 0;
    memset(frame, *s, sizeof frame);
    int rest = sum_digits(s + 1, depth + 1);
    return rest + (frame[depth & 15] - '0');
}

int main(void)
{
    CHECK(fib(OPAQUE((int){20})) == 6765);
    CHECK(ackermann(2, 3) == 9 && ackermann(3, 3) == 61);
    CHECK(is_even(1000) && !is_even(777) && is_odd(OPAQUE((int){333})));
    CHECK(sum_digits("9876543210123456789", 0) == 90);
    return 16;
}
