/* Function and data pointers: pointers to global and static functions called directly, passed
   as arguments and returned; pointers to global, static and local data, and to pointers. */
#include "check.h"

typedef int (*unary)(int);

int twice(int x) { return 2 * x; }
static int plus3(int x) { return x + 3; }
static int negate(int x) { return -x; }

int global_value = 40;
static int static_value = 2;
int *global_ptr = &global_value;
int **global_ptr_ptr = &global_ptr;

static int apply(unary f, int x) { return f(x); }

static unary pick(int which)
{
    volatile int w = which;
    return w == 0 ? twice : w == 1 ? plus3 : negate;
}

static void add_into(int *dst, const int *src) { *dst += *src; }

int main(void)
{
    CHECK(apply(twice, 21) == 42);
    CHECK(apply(plus3, 39) == 42);
    CHECK(pick(0)(5) == 10);
    CHECK(pick(1)(5) == 8);
    CHECK(pick(2)(5) == -5);
    CHECK(pick(0) == twice && pick(1) == plus3 && pick(2) != plus3);

    unary chain[3] = {twice, plus3, negate};
    int v = 4;
    for (int i = 0; i < 3; ++i)
        v = OPAQUE(chain[i])(v);
    CHECK(v == -11);

    CHECK(**global_ptr_ptr == 40);
    add_into(*global_ptr_ptr, &static_value);
    CHECK(global_value == 42);
    int local = 0;
    int *p = &local;
    add_into(p, &global_value);
    CHECK(local == 42 && p == &local);
    global_ptr = &static_value;
    CHECK(**global_ptr_ptr == 2);
    return 11;
}
