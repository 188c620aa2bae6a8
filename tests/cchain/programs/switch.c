/* Switch statements: a dense switch (GCC makes a jump table of it), a sparse one (compares),
   one on characters with cases that fall through, and a switch over negative values. */
#include "check.h"

static int dense(int n)
{
    switch (n) {
    case 0: return 100;
    case 1: return 101;
    case 2: return 102;
    case 3: return 103;
    case 4: return 104;
    case 5: return 105;
    case 6: return 106;
    case 7: return 107;
    case 8: return 108;
    case 9: return 109;
    default: return -1;
    }
}

static int sparse(int n)
{
    switch (n) {
    case 1: return 1;
    case 100: return 2;
    case 1000: return 3;
    case 30000: return 4;
    case 100000: return 5;
    default: return 0;
    }
}

static int vowels_then_rest(char c)
{
    int score = 0;
    switch (c) {
    case 'a':
    case 'e':
        score += 10; /* fall through */
    case 'i':
        score += 5;
        break;
    case 'z':
        score = 99;
        break;
    default:
        score = 1;
    }
    return score;
}

static int negative(int n)
{
    switch (n) {
    case -3: return 30;
    case -2: return 20;
    case -1: return 10;
    case 0: return 0;
    case 1: return -10;
    case 2: return -20;
    default: return 7;
    }
}

int main(void)
{
    int sum = 0;
    for (int i = -2; i < 12; ++i)
        sum += dense(OPAQUE(i));
    CHECK(sum == 1045 - 4);
    CHECK(sparse(1) + sparse(100) + sparse(1000) + sparse(30000) + sparse(100000) == 15);
    CHECK(sparse(OPAQUE(sum)) == 0);
    const char *word = "aeiozq";
    int score = 0;
    for (const char *p = word; *p; ++p)
        score += vowels_then_rest(*p);
    CHECK(score == 15 + 15 + 5 + 1 + 99 + 1);
    int total = 0;
    for (int i = -5; i <= 3; ++i)
        total += negative(OPAQUE(i));
    CHECK(total == 7 + 7 + 30 + 20 + 10 + 0 - 10 - 20 + 7);
    return 14;
}
