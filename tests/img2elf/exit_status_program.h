// A program for a Linux user process on the 68000, as the fixture text of three modules. It
// reaches its exit status, 42, only through what the linker and img2elf must get right:
//
//   - an LEXPR: the small-data base __H1_org + 32766 in a5, which every a5 reference needs;
//   - a reference rewritten to the base register: lea value(pc) becomes lea value(a5);
//   - a jump-table slot: far lies 32 KB away, so jsr far(pc) becomes jsr slot(a5) and the
//     slot (in the data, so it must be executable) jumps on to far, which adds 2;
//   - a read of uninitialised data, which only the loader zeroes;
//   - a BREL: bra.s over an addq #7 that would spoil the status;
//
// and ends with the Linux exit call (moveq #1,d0; trap #0) with the status in d1.
#pragma once

namespace img2elf_test {

inline const char* const EXIT_STATUS_PROGRAM = R"(module main
magic small
header_flags short_code_refs small_data

named pg global 0 main                       # 0
named un global|code 0 __H1_org code=1       # 1  the small-data base counts from it
named dt global 0 value                      # 2  a word of initialised data: 40
named bs global 0 scratch                    # 3  a long of uninitialised data: 0
named un global 0 far                        # 4  out of reach: called through its slot
bss_size 4

# 0000 main:
ABSDATA 4b f9                                # 0000  lea     __H1_org+32766,a5
LEXPR EXPR ADD GBLSYM 1 LRGINT 32766
ABSDATA 72 00                                # 0006  moveq   #0,d1
ABSDATA 41 fa                                # 0008  lea     value(pc),a0      to value(a5)
WREL GBLSYM 2
ABSDATA 32 10                                # 000c  move.w  (a0),d1           d1 = 40
ABSDATA 4e ba                                # 000e  jsr     far(pc)           to far's slot
WREL GBLSYM 4
ABSDATA 41 fa                                # 0012  lea     scratch(pc),a0    to scratch(a5)
WREL GBLSYM 3
ABSDATA d2 90                                # 0016  add.l   (a0),d1           + 0
ABSDATA 60                                   # 0018  bra.s   done
BREL CODEREF 0x1c
ABSDATA 5e 41                                # 001a  addq.w  #7,d1             skipped
ABSDATA 70 01                                # 001c  done: moveq #1,d0         exit(d1)
ABSDATA 4e 40                                # 001e  trap    #0

USEDATA
ABSDATA 00 28                                # value: dc.w 40
THEEND

# 32 KB between main and far: main's 16-bit call cannot reach far.
module spare
magic small
header_flags small_data
named pg global 0 spare
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
THEEND

module far
magic small
header_flags short_code_refs small_data
named pg global 0 far                        # 0
ABSDATA 54 41                                # 0000  far: addq.w #2,d1       d1 = 42
ABSDATA 4e 75                                # 0002  rts
THEEND
)";

} // namespace img2elf_test
