/* The run-time library's memory and string functions: copies that overlap in either
   direction, fills, comparisons of bytes above 0x7f (compared unsigned), lengths, and the
   search for a character and for the terminating NUL. */
#include "check.h"

static char area[64];

static int is_seq(const char *p, int first, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i] != (char)(first + i))
            return 0;
    return 1;
}

int main(void)
{
    for (int i = 0; i < 64; ++i)
        area[i] = (char)i;
    CHECK(memmove(area + 8, area, 32) == area + 8 && is_seq(area + 8, 0, 32));
    CHECK(is_seq(area, 0, 8) && is_seq(area + 40, 40, 24));
    memmove(area, area + 8, 32);
    CHECK(is_seq(area, 0, 32));
    CHECK(memcpy(area + 40, "xyz", 3) == area + 40 && area[42] == 'z' && area[43] == 43);
    CHECK(memset(area, 0xA5, 10) == area && (unsigned char)area[9] == 0xA5 && area[10] == 10);
    memset(area + 20, 0, 0);
    CHECK(area[20] == 20);

    static const unsigned char hi[] = {1, 0x80, 3}, lo[] = {1, 0x7f, 3};
    CHECK(memcmp(hi, lo, 3) > 0 && memcmp(lo, hi, 3) < 0 && memcmp(hi, hi, 3) == 0);
    CHECK(memcmp(hi, lo, 1) == 0 && memcmp(hi, lo, 0) == 0);
    CHECK(strcmp("\x80", "\x7f") > 0 && strcmp("abc", "abc") == 0 && strcmp("ab", "abc") < 0);

    char text[16];
    CHECK(strcpy(text, "run-time") == text && strlen(text) == 8 && strlen(text + 8) == 0);
    CHECK(strchr(text, '-') == text + 3 && strchr(text, 'e') == text + 7);
    CHECK(strchr(text, 0) == text + 8 && strchr(text, 'q') == NULL);
    return 24;
}
