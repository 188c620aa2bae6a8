| 32-bit division and remainder for code built for the 68000, whose divide instructions
| (divu.w, divs.w) take a 32-bit dividend and a 16-bit divisor only.
|
|   unsigned __udivsi3(unsigned a, unsigned b)     a / b
|   unsigned __umodsi3(unsigned a, unsigned b)     a % b
|   int      __divsi3(int a, int b)                a / b, rounded toward zero
|   int      __modsi3(int a, int b)                a % b, with the sign of a
|
| a at 4(sp), b at 8(sp); the result in d0; d0-d1/a0-a1 are scratch, every other register
| is kept. A divisor of 0 executes divu.w by 0, so the processor raises its zero-divide
| exception as it does for a 16-bit division.

	.text
	.even
	.globl	__udivsi3
	.globl	__umodsi3
	.globl	__divsi3
	.globl	__modsi3

__udivsi3:
	move.l	4(%sp),%d0
	move.l	8(%sp),%d1
	bsr.s	udivmod
	rts

__umodsi3:
	move.l	4(%sp),%d0
	move.l	8(%sp),%d1
	bsr.s	udivmod
	move.l	%d1,%d0
	rts

| The quotient is negative when exactly one operand is: a0 becomes 1 for a negative dividend,
| then loses 1 for a negative divisor, and is not 0 exactly when the signs differ.
__divsi3:
	move.l	4(%sp),%d0
	move.l	8(%sp),%d1
	sub.l	%a0,%a0
	tst.l	%d0
	bpl.s	1f
	neg.l	%d0
	addq.w	#1,%a0
1:	tst.l	%d1
	bpl.s	2f
	neg.l	%d1
	subq.w	#1,%a0
2:	bsr.s	udivmod
	cmp.w	#0,%a0
	beq.s	3f
	neg.l	%d0
3:	rts

| The remainder takes the sign of the dividend; the divisor's sign does not matter.
__modsi3:
	move.l	4(%sp),%d0
	move.l	8(%sp),%d1
	bpl.s	1f
	neg.l	%d1
1:	tst.l	4(%sp)
	bpl.s	2f
	neg.l	%d0
2:	bsr.s	udivmod
	move.l	%d1,%d0
	tst.l	4(%sp)
	bpl.s	3f
	neg.l	%d0
3:	rts

| udivmod: d0 / d1 unsigned; quotient in d0, remainder in d1; d2-d3 kept, a0-a1 untouched.
udivmod:
	movem.l	%d2-%d3,-(%sp)
	move.l	%d1,%d2
	swap	%d2
	tst.w	%d2
	bne.s	long			| the divisor needs more than 16 bits

| A 16-bit divisor: two divu.w steps, the high half of the dividend first; each quotient
| fits in 16 bits because each partial dividend is below divisor * 65536.
	move.l	%d0,%d2
	clr.w	%d2
	swap	%d2			| 0:high half
	divu.w	%d1,%d2			| remainder:quotient of the high half
	move.w	%d2,%d3
	swap	%d3			| the quotient's high half
	move.w	%d0,%d2			| remainder:low half
	divu.w	%d1,%d2
	move.w	%d2,%d3			| the quotient's low half
	clr.w	%d2
	swap	%d2			| the remainder
	move.l	%d3,%d0
	move.l	%d2,%d1
	movem.l	(%sp)+,%d2-%d3
	rts

| A divisor above 16 bits: shift the dividend through the remainder one bit at a time and
| subtract the divisor wherever it fits, 32 steps. The remainder doubled can pass 32 bits
| when the divisor is above 2^31; the carry out then says the divisor fits.
long:
	moveq	#0,%d2			| the remainder
	moveq	#31,%d3
4:	add.l	%d0,%d0			| the dividend's top bit into X, a quotient bit of 0 in
	addx.l	%d2,%d2
	bcs.s	5f
	cmp.l	%d1,%d2
	bcs.s	6f
5:	sub.l	%d1,%d2
	addq.l	#1,%d0			| quotient bit 1
6:	dbra	%d3,4b
	move.l	%d2,%d1
	movem.l	(%sp)+,%d2-%d3
	rts

	.section .note.GNU-stack,"",@progbits
