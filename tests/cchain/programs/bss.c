/* Uninitialised data: global and static arrays and structures without initial values (and
   one initialised to zero, which GCC also puts there) start as zeros, then hold what is
   written; a large array checks that the whole area is cleared and addressable. */
#include "check.h"

int zeros[300];
static char block[5000];
static struct {
    int a;
    char b[7];
} record;
int explicit_zero = 0;
static long after_block;

int main(void)
{
    for (int i = 0; i < 300; ++i)
        CHECK(zeros[i] == 0);
    for (int i = 0; i < 5000; ++i)
        CHECK(block[i] == 0);
    CHECK(record.a == 0 && record.b[6] == 0 && explicit_zero == 0 && after_block == 0);
    for (int i = 0; i < 5000; ++i)
        block[i] = (char)i;
    zeros[299] = 299;
    after_block = 0x12345678;
    record.b[6] = 'x';
    CHECK(block[4999] == (char)4999 && block[256] == 0 && zeros[299] == 299);
    CHECK(after_block == 0x12345678 && record.b[6] == 'x' && zeros[298] == 0);
    return 19;
}
