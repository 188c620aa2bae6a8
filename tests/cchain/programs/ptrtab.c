/* Pointer tables in data: constant and writable tables of function pointers, of strings and of
   pointers into arrays (with offsets), and a structure of pointers; each entry is an address
   the linker places in the data. */
#include "check.h"

static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
int mul(int a, int b) { return a * b; }

static int (*const ops[])(int, int) = {add, sub, mul};
int (*handlers[])(int, int) = {sub, add};

const char *const names[] = {"zero", "one", "two", "three"};
const char *greetings[] = {"hello", "world"};

int values[8] = {10, 11, 12, 13, 14, 15, 16, 17};
int *const picks[] = {&values[0], &values[3], &values[7]};
char text[] = "abcdefgh";
char *cursor = text + 5;

struct entry {
    const char *name;
    int (*fn)(int, int);
    int *slot;
};
struct entry table[] = {
    {"add", add, &values[1]},
    {"mul", mul, &values[2]},
};

int main(void)
{
    int sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += ops[OPAQUE(i)](7, 3);
    CHECK(sum == 10 + 4 + 21);
    CHECK(handlers[0](7, 3) == 4 && handlers[1](7, 3) == 10);
    handlers[0] = mul;
    CHECK(handlers[OPAQUE(sum) & 0](6, 7) == 42);

    CHECK(strcmp(names[3], "three") == 0 && strlen(names[2]) == 3);
    CHECK(greetings[1][0] == 'w' && strcmp(greetings[0], "hello") == 0);
    greetings[0] = names[1];
    CHECK(strcmp(greetings[0], "one") == 0);

    CHECK(*picks[0] == 10 && *picks[1] == 13 && *picks[2] == 17);
    CHECK(*cursor == 'f' && cursor[-5] == 'a');

    int total = 0;
    for (unsigned i = 0; i < sizeof table / sizeof table[0]; ++i)
        total += table[i].fn(*table[i].slot, 2);
    CHECK(total == 11 + 2 + 12 * 2);
    CHECK(strcmp(table[1].name, "mul") == 0);
    return 12;
}
