/* What every test program uses: the run-time library's functions and CHECK, which ends the
   program with status 134 (abort) when a result is wrong. A program that was linked wrong
   therefore cannot reach its expected exit status by luck. */
#ifndef CHECK_H
#define CHECK_H

#include <limits.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) abort();                                                                      \
    } while (0)

/* Hides a value from the optimiser, so the computation happens on the 68000 at run time. */
#define OPAQUE(x) (*(volatile __typeof__(x)*)&(x))

#endif
