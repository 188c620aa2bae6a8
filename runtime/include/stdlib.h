/* Program exit for 68000 C programs run as Linux user processes (the start-up crtlinux):
   exit ends the process with a status, abort with status 134. A ROM program brings its own. */
#ifndef RT68_STDLIB_H
#define RT68_STDLIB_H

void exit(int status) __attribute__((noreturn));
void abort(void) __attribute__((noreturn));

#endif
