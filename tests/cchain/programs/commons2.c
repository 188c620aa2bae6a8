/* The second module of the commons program. */
#include "check.h"

int shared_count;
char shared_name[16];
int shared_table[32];

void bump(int n)
{
    shared_count += n;
    strcpy(shared_name, "commons2");
}

int table_sum(void)
{
    shared_table[31] = 31;
    int sum = 0;
    for (int i = 0; i < 32; ++i)
        sum += shared_table[i];
    return sum;
}
