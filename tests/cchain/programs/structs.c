/* Structures and bit fields: structures passed and returned by value, copied by assignment
   (GCC calls memcpy for large ones), nested and in arrays; signed and unsigned bit fields
   that share words, and a field that crosses no word boundary but fills one. */
#include "check.h"

struct point {
    short x, y;
};

struct rect {
    struct point min, max;
    char label[12];
};

struct flags {
    unsigned ready : 1;
    unsigned mode : 3;
    signed delta : 5;
    unsigned count : 7;
    unsigned wide : 16;
};

struct big {
    int words[40];
};

static struct point mid(struct rect r)
{
    struct point p = {(short)((r.min.x + r.max.x) / 2), (short)((r.min.y + r.max.y) / 2)};
    return p;
}

static struct big fill(int start)
{
    struct big b;
    for (int i = 0; i < 40; ++i)
        b.words[i] = start + i;
    return b;
}

struct rect shapes[3] = {
    {{0, 0}, {10, 20}, "first"},
    {{-10, -10}, {10, 10}, "second"},
    {{100, 200}, {300, 400}, "third"},
};
struct flags state;

int main(void)
{
    struct point m = mid(shapes[OPAQUE(shapes[0].min.x) + 2]);
    CHECK(m.x == 200 && m.y == 300);
    CHECK(mid(shapes[1]).x == 0);

    struct rect copy = shapes[0];
    copy.max.y = 40;
    CHECK(shapes[0].max.y == 20 && mid(copy).y == 20 && strcmp(copy.label, "first") == 0);

    struct big b = fill(OPAQUE(m.x));
    struct big c;
    c = b;
    CHECK(c.words[0] == 200 && c.words[39] == 239);

    state.ready = 1;
    state.mode = 5;
    state.delta = -7;
    state.count = 100;
    state.wide = 0xBEEF;
    CHECK(state.ready == 1 && state.mode == 5 && state.delta == -7);
    CHECK(state.count == 100 && state.wide == 0xBEEF);
    state.mode += 3; /* wraps in 3 bits */
    state.delta -= 9; /* -16, the lowest a 5-bit field holds */
    CHECK(state.mode == 0 && state.delta == -16 && state.count == 100 && state.ready == 1);
    CHECK(sizeof(struct flags) == 4);
    return 15;
}
