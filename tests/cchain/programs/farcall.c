/* Calls across more than 32 KB of code: the module farpad (40 KB) lies between this module and
   farcallee, so a 16-bit PC-relative call cannot reach from one to the other. In the
   PC-relative model the linker sends such calls through jump-table slots; calls back from
   farcallee to here, and through function pointers held in code and in data, cross the same
   distance. */
#include "check.h"

int far_add(int a, int b);
int far_twice_near(int x);
int (*far_in_data)(int, int) = far_add;
int pad_words(void);

int near_square(int x) { return x * x; }

int main(void)
{
    CHECK(far_add(40, 2) == 42);
    CHECK(far_twice_near(OPAQUE((int){5})) == 50);
    CHECK(far_in_data(1, 2) == 3);
    int (*volatile far_in_code)(int, int) = far_add;
    CHECK(far_in_code(20, 3) == 23);
    CHECK(pad_words() == 20000);
    return 22;
}
