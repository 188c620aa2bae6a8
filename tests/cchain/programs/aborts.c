/* abort() itself: the status every failed check of the other programs ends with. */
#include "check.h"

int main(void)
{
    abort();
    return 0;
}
