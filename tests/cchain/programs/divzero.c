/* A 64-bit division by 0 raises the 68000's zero-divide trap (SIGFPE under qemu), as a 32-bit
   one does: the helper must reach a real divide instruction with the divisor 0. */
#include "check.h"

int main(void) {
    unsigned long long a = 0x100000000ULL, b = 0;
    return (int)(OPAQUE(a) / OPAQUE(b));
}
