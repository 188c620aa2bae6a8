| __mulsi3: the low 32 bits of the product of two 32-bit numbers, for code built for the
| 68000, which multiplies only 16 by 16 bits (mulu.w).
|
|   int __mulsi3(int a, int b)          a at 4(sp), b at 8(sp); result in d0
|
| With a = ah:al and b = bh:bl (16-bit halves), the low 32 bits of a * b are
| al*bl + ((ah*bl + al*bh) << 16); ah*bh only reaches the bits above 32. The same sum is the
| product of signed and unsigned numbers alike. Uses d0-d1 only.

	.text
	.even
	.globl	__mulsi3
__mulsi3:
	move.w	4(%sp),%d0		| ah
	mulu.w	10(%sp),%d0		| ah * bl
	move.w	8(%sp),%d1		| bh
	mulu.w	6(%sp),%d1		| bh * al
	add.w	%d1,%d0			| the middle terms; their bits above 16 fall off
	swap	%d0
	clr.w	%d0			| (ah*bl + al*bh) << 16
	move.w	6(%sp),%d1		| al
	mulu.w	10(%sp),%d1		| al * bl
	add.l	%d1,%d0
	rts

	.section .note.GNU-stack,"",@progbits
