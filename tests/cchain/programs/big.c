/* A module over 64 KB (built with -fno-toplevel-reorder, so its parts keep the order of this
   file): main, then a 69,632-byte constant table in the code, then a function that lies more
   than 64 KB into the module, whose reference to the data is placed there. main calls it
   through a pointer in the data: in the PC-relative model a module's references to its own
   code must stay within 32 KB (the linker gives jump-table slots only to calls between
   modules). */
#include "check.h"

#define BYTE(i) (unsigned char)((i) * 7 + ((i) >> 8))
#define B4(i) BYTE(i), BYTE((i) + 1), BYTE((i) + 2), BYTE((i) + 3)
#define B16(i) B4(i), B4((i) + 4), B4((i) + 8), B4((i) + 12)
#define B64(i) B16(i), B16((i) + 16), B16((i) + 32), B16((i) + 48)
#define B256(i) B64(i), B64((i) + 64), B64((i) + 128), B64((i) + 192)
#define B1K(i) B256(i), B256((i) + 256), B256((i) + 512), B256((i) + 768)
#define B4K(i) B1K(i), B1K((i) + 1024), B1K((i) + 2048), B1K((i) + 3072)
#define B16K(i) B4K(i), B4K((i) + 4096), B4K((i) + 8192), B4K((i) + 12288)
#define TABLE_SIZE (4 * 16384 + 4096)

int counter = 5;
extern const unsigned char table[TABLE_SIZE];
int late_bump(int n);
int (*late)(int) = late_bump;

int main(void)
{
    unsigned long sum = 0, expected = 0;
    for (unsigned long i = 0; i < TABLE_SIZE; ++i) {
        sum += table[i];
        expected += BYTE(i);
    }
    CHECK(sum == expected);
    CHECK(table[TABLE_SIZE - 1] == BYTE(TABLE_SIZE - 1));
    CHECK(late(3) == 8 && counter == 8);
    return 23;
}

const unsigned char table[TABLE_SIZE] = {
    B16K(0), B16K(16384), B16K(32768), B16K(49152), B4K(65536),
};

__attribute__((noinline, section(".text.late"))) int late_bump(int n) { return counter += n; }
