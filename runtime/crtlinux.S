| Start-up for a 68000 program run as a Linux user process (qemu-m68k): the program loader
| has already placed the code and the data and cleared the uninitialised data, so _start
| only points a5 at the small-data base (for code built with -mpcrel -ffixed-a5, whose data
| references the linker turns into a5-relative form), calls main and passes its result to
| the exit system call.
|
|   void exit(int status)      the exit system call: d0 = 1, d1 = status, trap #0
|   void abort(void)           exit(134), the status a shell shows for SIGABRT
|
| __H1_org is the linker's start of the data; the base register points 32766 bytes into it,
| so signed 16-bit offsets reach the first 64 KB of data.

	.text
	.even
	.globl	_start
	.globl	exit
	.globl	abort

_start:
	lea	__H1_org+32766,%a5
	jsr	main
	move.l	%d0,%d1
	bra.s	1f

exit:
	move.l	4(%sp),%d1
	bra.s	1f

abort:
	move.l	#134,%d1
1:	moveq	#1,%d0
	trap	#0
	bra.s	1b			| not reached

	.section .note.GNU-stack,"",@progbits
