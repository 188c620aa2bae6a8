/* Static and global data: static locals that keep their values between calls, file-static
   and global variables with initial values, changed and read back, and constant data. */
#include "check.h"

int global_counter = 1000;
static int file_counter = 7;
static const short primes[] = {2, 3, 5, 7, 11, 13};
long global_total;

static int next_id(void)
{
    static int id = 40;
    return ++id;
}

int tally(int n)
{
    static int calls;
    static int sum = 5;
    ++calls;
    sum += n;
    global_counter -= n;
    return calls * 1000 + sum;
}

int main(void)
{
    CHECK(next_id() == 41 && next_id() == 42 && next_id() == 43);
    CHECK(tally(1) == 1006);
    CHECK(tally(10) == 2016);
    CHECK(global_counter == 989);
    for (unsigned i = 0; i < sizeof primes / sizeof primes[0]; ++i)
        file_counter += primes[OPAQUE(i)];
    CHECK(file_counter == 48);
    global_total = file_counter + global_counter;
    CHECK(global_total == 1037);
    return 17;
}
