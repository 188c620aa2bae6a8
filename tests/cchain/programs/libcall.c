/* Calls into a library module: scale() and the table `unit_names` come from the library built
   from libscale.c and libunit.c; scale() itself calls into a second member of the library, so
   the linker must take both from one pass over the library. */
#include "check.h"

int scale(int value, int unit);
extern const char *const unit_names[];
extern int scale_calls;

int main(void)
{
    CHECK(scale(3, 0) == 3 && scale(3, 1) == 3000 && scale(-2, 2) == -2000000);
    CHECK(scale_calls == 3);
    CHECK(strcmp(unit_names[1], "kilo") == 0);
    return 21;
}
