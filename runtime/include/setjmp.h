/* Non-local jumps: setjmp keeps the registers a called function must preserve and its return
   address; longjmp resumes there. Locals changed between the two must be volatile. */
#ifndef RT68_SETJMP_H
#define RT68_SETJMP_H

typedef long jmp_buf[13]; /* the return address, d2-d7, a2-a7 */

int setjmp(jmp_buf env) __attribute__((returns_twice));
void longjmp(jmp_buf env, int value) __attribute__((noreturn));

#endif
