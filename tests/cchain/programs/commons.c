/* Commons (built with -fcommon): variables defined without a value in two modules become one
   common each, allocated once by the linker at the size of its largest definition. */
#include "check.h"

int shared_count;
char shared_name[16];
int shared_table[4]; /* commons2.c defines it with 32 entries */

void bump(int n);
int table_sum(void);

int main(void)
{
    CHECK(shared_count == 0 && shared_name[15] == 0 && shared_table[3] == 0);
    bump(5);
    bump(6);
    CHECK(shared_count == 11);
    CHECK(strcmp(shared_name, "commons2") == 0);
    for (int i = 0; i < 4; ++i)
        shared_table[i] = i + 1;
    CHECK(table_sum() == 10 + 31);
    return 18;
}
