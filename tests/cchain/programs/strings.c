/* String literals: literals passed to and returned from functions, the same literal used
   twice, arrays initialised from literals, escapes, and a literal's bytes read by index. */
#include "check.h"

static const char *word(int n)
{
    switch (n) {
    case 0: return "alpha";
    case 1: return "beta";
    default: return "gamma";
    }
}

char buffer[32];
char message[] = "mixed C and legacy";
static const char escapes[] = "tab\there\nnl\x7f\0hidden";

int main(void)
{
    CHECK(strlen("") == 0);
    CHECK(strlen(word(OPAQUE(message[0]) - 'm')) == 5);
    CHECK(strcmp(word(1), "beta") == 0);
    CHECK(strcmp(word(2), "gamma") == 0 && strcmp(word(2), "gammb") < 0);
    CHECK(strcmp("b", "a") > 0 && strcmp("a", "ab") < 0);

    strcpy(buffer, word(0));
    strcpy(buffer + strlen(buffer), "+");
    strcpy(buffer + strlen(buffer), message);
    CHECK(strcmp(buffer, "alpha+mixed C and legacy") == 0);
    CHECK(strchr(buffer, 'C') == buffer + 12);
    CHECK(strchr(buffer, 'z') == NULL);

    message[0] = 'M';
    CHECK(strcmp(message, "Mixed C and legacy") == 0);
    CHECK(sizeof escapes == 20 && escapes[3] == '\t' && escapes[8] == '\n');
    CHECK((unsigned char)escapes[11] == 0x7f && escapes[12] == 0);
    CHECK(strcmp(escapes + 13, "hidden") == 0);
    CHECK("literal"[OPAQUE(message[1]) - 'i' + 3] == 'e');
    return 13;
}
