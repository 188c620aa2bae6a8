| Glue between C and the legacy run-time library, whose routines take their arguments in
| registers and may change d0-d2/a0-a1. C passes arguments on the stack and expects d2-d7 and
| a2-a6 unchanged, so the glue loads the registers from the stack and keeps d2.
|
|   unsigned short legacy_checksum(const void *bytes, unsigned long count)
|       calls checksum with a0 = bytes, d0 = count; its d0.w is the result.

	.text
	.even
	.globl	legacy_checksum

legacy_checksum:
	move.l	%d2,-(%sp)
	move.l	8(%sp),%a0		| bytes (above the saved d2 and the return address)
	move.l	12(%sp),%d0		| count
	jsr	checksum
	moveq	#0,%d1
	move.w	%d0,%d1			| the word result, zero-extended
	move.l	%d1,%d0
	move.l	(%sp)+,%d2
	rts

	.section .note.GNU-stack,"",@progbits
