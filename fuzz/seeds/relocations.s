| A seed for fuzz_elf2obj: every kind of section, symbol and relocation the converter maps.
	.text
	.globl	main, ext
main:	lea	buf(%pc),%a0
	movem.l	tab(%pc),%d0-%d1
	btst	#1,tab+8(%pc)
	bsr.w	far
	bra.s	far
	move.l	#ext+4,%d0
	move.w	#ext,%d1
	move.b	#ext,%d2
	jsr	ext
	rts
	.section .text.b,"ax"
	.globl	far
far:	rts
	.section .rodata
tab:	.long	1,2
	.byte	3
	.data
	.long	main
	.word	tab-.
	.long	ext-.
	.weak	wref
	.long	wref
	.bss
buf:	.space	6
	.comm	blk, 10, 4
	.set	big, 0x12345
	.globl	big
	.section .comment
	.string	"seed"
