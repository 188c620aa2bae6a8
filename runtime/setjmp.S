| Non-local jumps for 68000 C code:
|
|   int  setjmp(jmp_buf env)           0 when called; the value given to longjmp (1 for 0)
|                                      when a longjmp returns through it
|   void longjmp(jmp_buf env, int v)   resumes the setjmp that filled env
|
| jmp_buf holds the return address, then d2-d7 and a2-a7 as setjmp found them: the registers
| a called function must keep (a5 with them, the small-data base of the PC-relative model).
| Arguments at 4(sp) and 8(sp); d0-d1/a0-a1 are scratch.

	.text
	.even
	.globl	setjmp
	.globl	longjmp

setjmp:
	move.l	4(%sp),%a0
	move.l	(%sp),(%a0)+
	movem.l	%d2-%d7/%a2-%a7,(%a0)
	moveq	#0,%d0
	rts

| The stack pointer comes back as it was in setjmp, at its return address; the word there
| may have been used since, so the address is put back before returning through it.
longjmp:
	move.l	4(%sp),%a0
	move.l	8(%sp),%d0
	bne.s	1f
	moveq	#1,%d0
1:	move.l	(%a0)+,%a1
	movem.l	(%a0),%d2-%d7/%a2-%a7
	move.l	%a1,(%sp)
	rts

	.section .note.GNU-stack,"",@progbits
