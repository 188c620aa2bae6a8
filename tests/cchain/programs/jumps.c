/* setjmp and longjmp: a jump out of nested calls returns the value given, volatile locals keep
   what they were changed to, the registers a called function must preserve hold again what a
   caller kept in them, and a second setjmp on the same buffer after a jump works as the
   first. */
#include <setjmp.h>

#include "check.h"

static jmp_buf env;
static int depth_reached;

static void __attribute__((noinline)) dive(int depth, int value) {
    depth_reached = depth;
    if (depth < 0) return; /* never: the jump comes at depth 0 */
    if (depth == 0) longjmp(env, value);
    dive(depth - 1, value);
}

static void __attribute__((noinline)) touch(void) {
    ++depth_reached;
}

/* Keeps six values across a call, in the registers a called function must preserve, changes
   them, and jumps away without restoring them. */
static void __attribute__((noinline)) clobber_and_jump(int x) {
    int a = x * 3, b = x + 5, c = x ^ 9, d = x - 2, e = x * 7, f = x + 13;
    touch();
    if (a + b + c + d + e + f != 0) longjmp(env, 7);
}

static int __attribute__((noinline)) middle(int x) {
    if (setjmp(env) != 0) return 1;
    clobber_and_jump(x);
    return 0;
}

/* Its values live across the call in those registers; only longjmp can give them back. */
static int __attribute__((noinline)) with_registers(int seed) {
    int a = seed * 3, b = seed + 7, c = seed ^ 0x55, d = seed - 11, e = seed * 5, f = seed + 99;
    const int r = middle(seed * 11);
    return r + a + b + c + d + e + f;
}

int main(void) {
    volatile int changed = 1;
    int got = setjmp(env);
    if (got == 0) {
        changed = 2;
        dive(10, 42);
        abort();
    }
    CHECK(got == 42);
    CHECK(changed == 2);
    CHECK(depth_reached == 0);

    const int seed = OPAQUE(changed) + 10; /* 12 */
    const int expected =
        1 + seed * 3 + (seed + 7) + (seed ^ 0x55) + (seed - 11) + seed * 5 + (seed + 99);
    CHECK(with_registers(seed) == expected);
    return 26;
}
