/* The C part of the example: main is called by legacy code (the ROM start-up of the example,
   startup.r, or the Linux start-up crtlinux for a run under qemu-m68k). It copies a greeting
   with the C run-time library's strcpy and strlen, then takes its checksum twice: with the
   legacy run-time library's routine checksum, which takes its arguments in registers and is
   reached through the glue legacy_checksum, and with the same rule written in C.
   main returns 42 when both agree with the value worked out beforehand (the exit status of
   the run under qemu-m68k), 1 otherwise; a ROM start-up ignores it and stops. */
#include <string.h>

/* glue.S: calls the legacy checksum (a0 = bytes, d0 = count, result in d0.w). */
unsigned short legacy_checksum(const void *bytes, unsigned long count);

char greeting[] = "hello from C!";
char buffer[32];
unsigned long length;
unsigned short sum;

/* The legacy rule: for each byte, rotate the 16-bit sum left by one bit and add the byte. */
static unsigned short c_checksum(const char *bytes, unsigned long count)
{
    unsigned short s = 0;
    while (count--)
        s = (unsigned short)(((s << 1) | (s >> 15)) + (unsigned char)*bytes++);
    return s;
}

int main(void)
{
    length = strlen(strcpy(buffer, greeting));
    sum = legacy_checksum(buffer, length);
    return length == 13 && sum == 0xe24b && sum == c_checksum(buffer, length) ? 42 : 1;
}
