// Every row of the mapping, on real GNU as output: each case assembles a small source,
// converts it, and compares the module's loader items (as itemdump shows them), its header
// and symbol records, and what elf2obj said.
#include <gtest/gtest.h>

#include "tests/elf2obj/convert_helpers.h"

namespace ts = testing_support;
using namespace elf2obj_test;

namespace {

// One row of the mapping: a source for GNU as, the options given to elf2obj, and three outputs
// that are each compared in full.
struct mapping_case {
    // Becomes the gtest name of the row, so it must be unique and made only of letters, digits and
    // underscores.
    const char* id;   // the test's name
    // Shown for the row in failure messages through PrintTo.
    const char* name; // what the row says
    // A raw string starting with a newline, with tabs before directives and instructions.
    const char* source;
    // Given to elf2obj before t.o.
    std::vector<std::string> options;
    const char* items;    // itemdump without banner and file positions
    const char* records;  // header and symbol records
    // Empty for rows where elf2obj must print nothing on the error output.
    const char* err = ""; // warnings
    // Added to m68k-linux-gnu-as after -m68000; the any_cpu row passes -m68020 so the object is
    // not marked as 68000 code.
    const char* as_flags = "";
};

// Sizes in the first row: .text's rts plus one byte is 3 bytes, padded by DS 1 to 4. .rodata's 3
// bytes follow at 4 and pad to 8, so code 8. .data's one byte pads to 2, and .bss's 3 bytes count
// as 4. In pc16_segrel, tab follows 14 bytes of code, so movem reaches LCLSYM .0 plus 14, and
// btst, at tab+8, reaches LCLSYM .0 plus 22. In branches, far starts the second code section at 8.
const mapping_case CASES[] = {
    {"sections",
     "sections go to code, data and uninitialised data by their flags; sizes stay even",
     R"(
	.text
	.globl	f
f:	rts
	.byte	1
	.section .rodata
	.byte	2,3,4
	.data
	.byte	5
	.bss
	.space	3
	.section .comment
	.string	"dropped"
)",
     {},
     R"(Code (0000): Data( 3)  4e 75 01
Code (0003): DS 1
Code (0004): Data( 3)  02 03 04
Code (0007): DS 1
Code (0008): Use Data
Data (0000): Data( 1)  05
Data (0001): DS 1
Data (0002): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 8 data 2 bss 4
named pg global 0x0 f
)",
     ""},
    {"code_data",
     "global data kept with the code is marked: the linker never gives it a jump-table slot",
     R"(
	.text
	.globl	fn, obj, tab
fn:	rts
	.type	obj, @object
obj:	.word	5
	.section .rodata
tab:	.byte	1, 2
)",
     {},
     R"(Code (0000): Data( 4)  4e 75 00 05
Code (0004): Data( 2)  01 02
Code (0006): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 6 data 0 bss 0
named pg global 0x0 fn
named pg codedata|global 0x2 obj
named pg codedata|global 0x4 tab
)",
     ""},
    {"unloaded_group",
     "a group of sections that are not loaded (gcc -g3's macro tables) is dropped with them",
     R"(
	.text
	rts
	.section .debug_macro,"G",@progbits,wm4.t,comdat
	.byte	1
)",
     {},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 2 data 0 bss 0
)",
     ""},
    {"rodata_in_data",
     "--rodata=data puts read-only data after the data",
     R"(
	.text
	rts
	.section .rodata
	.byte	2,3,4
	.data
	.byte	5
)",
     {"--rodata=data"},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): Use Data
Data (0000): Data( 1)  05
Data (0001): DS 1
Data (0002): Data( 3)  02 03 04
Data (0005): DS 1
Data (0006): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 2 data 6 bss 0
)",
     ""},
    {"symbol_kinds",
     "global definitions, absolutes, undefined and common symbols (one of no bytes still a "
     "common); statics unseen",
     R"(
	.text
	.globl	fn, dv, bv, small, big, ext
	nop
fn:	rts
stat:	rts
	.data
	.word	0
dv:	.word	1
	.bss
	.space	2
bv:	.space	2
	.set	small, 0x1234
	.set	big, 0x12345
	.comm	blk, 10, 2
	.comm	zc, 0, 1
)",
     {},
     R"(Code (0000): Data( 6)  4e 71 4e 75 4e 75
Code (0006): Use Data
Data (0000): Data( 4)  00 00 00 01
Data (0004): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 6 data 4 bss 4
named pg global 0x2 fn
named dt global 0x2 dv
named bs global 0x2 bv
named ab global 0x1234 small
named ab global|high 0x12345 big
named un global 0x0 ext
named un global 0xa blk
named un global 0x1 zc
)",
     ""},
    {"even_alignment",
     "--align=even: alignment beyond 2 is accepted as 2, each one named in a warning",
     R"(
	.section .data.page,"aw"
	.balign	256
page:	.byte	5
	.comm	blk, 10, 16
)",
     {"--align=even"},
     R"(Code (0000): Use Data
Data (0000): Data( 1)  05
Data (0001): DS 1
Data (0002): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 0 data 2 bss 0
named un global 0xa blk
)",
     R"(t.o: warning: section .data.page: asks for alignment 256, placed at an even offset of the data (--align=even)
t.o: warning: symbol blk: common block asks for alignment 16, gets 2 (--align=even)
)"},
    {"weak",
     "--weak=strong: weak definitions become ordinary ones, a weak absolute wk, weak references un",
     R"(
	.text
	.weak	wdef, wabs, wref
wdef:	rts
	.set	wabs, 7
	.long	wref
)",
     {"--weak=strong"},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): Long GBLSYM 0, wref
Code (0006): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 6 data 0 bss 0
named un code|global 0x0 wref code=1
named pg global 0x0 wdef
named wk global 0x7 wabs
)",
     R"(t.o: warning: symbol wdef: weak definition made an ordinary one
t.o: warning: symbol wref: weak reference made an ordinary one (the link fails when nothing defines it)
)"},
    {"data_words_reach_functions",
     "a word in data reaches a function of the module by the code record, never its slot",
     R"(
	.text
	.globl	f
f:	rts
	.data
	.word	f-.
	.word	f
	.word	ext-.
)",
     {},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): Use Data
Data (0000): Expr SUB
                 LCLSYM .0
                 LCLSYM .1
Data (0002): LCLSYM .0
Data (0004): Expr SUB
                 GBLSYM 0, ext
                 Expr ADD
                     LCLSYM .1
                     SMLINT: 4
Data (0006): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 2 data 6 bss 0
named un global 0x0 ext
named pg global 0x0 f
local pg data 0x0 data=1
local dt - 0x0
)",
     R"(t.o: warning: section .data, offset 0x0: R_68K_PC16 against f: a 16-bit displacement in data: the linker cuts the value to it without checking that it fits
t.o: warning: section .data, offset 0x2: R_68K_16 against f: an address in a 16-bit field: the linker cuts the value to it without checking that it fits
t.o: warning: section .data, offset 0x4: R_68K_PC16 against ext: a 16-bit displacement in data: the linker cuts the value to it without checking that it fits
t.o: warning: section .data, offset 0x4: R_68K_PC16 against ext: a function of another module that has a jump-table slot is reached here as its slot, not itself: store the address in a long, or define the function in this module
)"},
    {"word_of_common",
     "a word in data against a common block: cut to 16 bits, but no slot to warn of",
     R"(
	.data
	.comm	blk,4,2
	.word	blk
)",
     {},
     R"(Code (0000): Use Data
Data (0000): GBLSYM 0, blk
Data (0002): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 0 data 2 bss 0
named un global|data 0x4 blk data=1
)",
     R"(t.o: warning: section .data, offset 0x0: R_68K_16 against blk: an address in a 16-bit field: the linker cuts the value to it without checking that it fits
)"},
    {"locals_prefix_entry",
     "--keep-locals, --prefix and --entry",
     R"(
	.text
	.globl	start
start:	rts
stat:	rts
	.data
dstat:	.long	0
)",
     {"--keep-locals", "--prefix=_", "--entry", "start"},
     R"(Code (0000): Data( 4)  4e 75 4e 75
Code (0004): Use Data
Data (0000): Data( 4)  00 00 00 00
Data (0004): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 4 data 4 bss 0
named pg - 0x2 _stat
named dt - 0x0 _dstat
named pg global|entry 0x0 _start
)",
     ""},
    {"long_word_byte",
     "R_68K_32, R_68K_16 and R_68K_8 place S+A, counted per part",
     R"(
	.text
	.globl	ext
	move.l	#ext+4,%d0
	move.w	#ext,%d1
	move.b	#ext,%d2
	lea	buf,%a0
	rts
	.data
	.long	ext
	.long	code
	.bss
buf:	.space	4
	.text
code:	rts
)",
     {},
     R"(Code (0000): Data( 2)  20 3c
Code (0002): Long Expr ADD
                 GBLSYM 0, ext
                 SMLINT: 4
Code (0006): Data( 2)  32 3c
Code (0008): GBLSYM 0, ext
Code (000a): Data( 3)  14 3c 00
Code (000d): Byte GBLSYM 0, ext
Code (000e): Data( 2)  41 f9
Code (0010): Long LCLSYM .0
Code (0014): Data( 4)  4e 75 4e 75
Code (0018): Use Data
Data (0000): Long GBLSYM 0, ext
Data (0004): Long Expr ADD
                 LCLSYM .1
                 MEDINT: 22
Data (0008): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 24 data 8 bss 4
named un code|global|data 0x0 ext code=3 data=1
local bs code 0x0 code=1
local pg data 0x0 data=1
)",
     R"(t.o: warning: section .text, offset 0x8: R_68K_16 against ext: an address in a 16-bit field: the linker cuts the value to it without checking that it fits
t.o: warning: section .text, offset 0xd: R_68K_8 against ext: an address in an 8-bit field: the linker cuts the value to it without checking that it fits
)"},
    {"pc32",
     "R_68K_PC32 is the long T - P, not counted",
     R"(
	.data
	.long	ext-.
	.long	0
	.long	here-.
	.text
here:	rts
)",
     {},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): Use Data
Data (0000): Long Expr SUB
                 GBLSYM 0, ext
                 LCLSYM .0
Data (0004): Data( 4)  00 00 00 00
Data (0008): Long Expr SUB
                 LCLSYM .1
                 Expr ADD
                     LCLSYM .0
                     SMLINT: 8
Data (000c): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 2 data 12 bss 0
named un global 0x0 ext
local dt - 0x0
local pg - 0x0
)",
     ""},
    {"pc16_own_code",
     "(d16,PC) operands within this module's code need no option",
     R"(
	.text
	.globl	g
	lea	g(%pc),%a0
	jsr	h(%pc)
	rts
	.section .text.b,"ax"
g:	rts
h:	rts
	.section .rodata
k:	.word	1
	.text
	move.w	k(%pc),%d0
)",
     {},
     R"(Code (0000): Data( 2)  41 fa
Code (0002): WREL GBLSYM 0, g
Code (0004): Data( 2)  4e ba
Code (0006): WREL Expr ADD
                 LCLSYM .0
                 MEDINT: 16
Code (0008): Data( 4)  4e 75 30 3a
Code (000c): WREL Expr ADD
                 LCLSYM .0
                 MEDINT: 18
Code (000e): Data( 4)  4e 75 4e 75
Code (0012): Data( 2)  00 01
Code (0014): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 20 data 0 bss 0
named pg global 0xe g
local pg - 0x0
)",
     ""},
    {"pc16_pcrel",
     "--pcrel: (d16,PC) to other sections and modules, header flags set",
     R"(
	.text
	lea	var(%pc),%a0
	lea	ext(%pc),%a1
	jsr	(%a1)
	rts
	.bss
var:	.space	4
)",
     {"--pcrel"},
     R"(Code (0000): Data( 2)  41 fa
Code (0002): WREL LCLSYM .0
Code (0004): Data( 2)  43 fa
Code (0006): WREL GBLSYM 0, ext
Code (0008): Data( 4)  4e 91 4e 75
Code (000c): TheEnd
)",
     R"(module t magic 0x414a flags 0xc000 code 12 data 0 bss 4
named un global 0x0 ext
local bs - 0x0
)",
     ""},
    {"pc16_segrel",
     "(d16,PC) after a mask or bit number: SEGREL with the distance",
     R"(
	.text
	movem.l	tab(%pc),%d0-%d1
	btst	#1,tab+8(%pc)
	rts
	.section .rodata
tab:	.long	1,2
	.byte	3
)",
     {},
     R"(Code (0000): Data( 4)  4c fa 00 03
Code (0004): SEGREL (src, 4) Expr ADD
                 LCLSYM .0
                 SMLINT: 14
Code (0006): Data( 4)  08 3a 00 01
Code (000a): SEGREL (src, 4) Expr ADD
                 LCLSYM .0
                 MEDINT: 22
Code (000c): Data( 2)  4e 75
Code (000e): Data( 9)  00 00 00 01 00 00 00 02 03
Code (0017): DS 1
Code (0018): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 24 data 0 bss 0
local pg - 0x0
)",
     ""},
    {"branches",
     "word and short branches to this module's code: its code record plus the offset",
     R"(
	.text
	.globl	far
	bsr.w	far
	bra.s	far
	rts
	.section .text.b,"ax"
far:	rts
)",
     {},
     R"(Code (0000): Data( 2)  61 00
Code (0002): WREL Expr ADD
                 LCLSYM .0
                 SMLINT: 8
Code (0004): Data( 1)  60
Code (0005): BREL Expr ADD
                 LCLSYM .0
                 SMLINT: 8
Code (0006): Data( 2)  4e 75
Code (0008): Data( 2)  4e 75
Code (000a): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 10 data 0 bss 0
named pg global 0x8 far
local pg - 0x0
)",
     ""},
    {"pc16_data",
     "R_68K_PC16 in data is the word T - P",
     R"(
	.data
	.word	0
	.word	tab-.
	.section .rodata
tab:	.long	1
)",
     {},
     R"(Code (0000): Data( 4)  00 00 00 01
Code (0004): Use Data
Data (0000): Data( 2)  00 00
Data (0002): Expr SUB
                 LCLSYM .0
                 Expr ADD
                     LCLSYM .1
                     SMLINT: 2
Data (0004): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 4 data 4 bss 0
local pg - 0x0
local dt - 0x0
)",
     R"(t.o: warning: section .data, offset 0x2: R_68K_PC16 against .rodata: a 16-bit displacement in data: the linker cuts the value to it without checking that it fits
)"},
    {"none_and_large",
     "R_68K_NONE places nothing; --magic=large marks the module",
     R"(
	.text
	.reloc	., R_68K_NONE, ext
	rts
)",
     {"--magic=large"},
     R"(Large code model used.
Code (0000): Data( 2)  4e 75
Code (0002): TheEnd
)",
     R"(module t magic 0x20c flags 0x0 code 2 data 0 bss 0
named un global 0x0 ext
)",
     ""},
    {"any_cpu",
     "--any-cpu takes an object not marked as 68000 code",
     R"(
	.text
	rts
)",
     {"--any-cpu"},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 2 data 0 bss 0
)",
     "",
     "-m68020"},
    {"eh_frame",
     ".eh_frame is dropped with a warning",
     R"(
	.text
	.cfi_startproc
	rts
	.cfi_endproc
)",
     {},
     R"(Code (0000): Data( 2)  4e 75
Code (0002): TheEnd
)",
     R"(module t magic 0x414a flags 0x0 code 2 data 0 bss 0
)",
     R"(t.o: warning: section .eh_frame: unwind tables dropped: compile with -fno-asynchronous-unwind-tables
)"},
};

// One test per row of CASES, with the row as the parameter.
class Mapping : public ::testing::TestWithParam<mapping_case> {};

// Each row assembles t.s into t.o in a fresh folder, converts it with the row's options followed
// by t.o, and compares the loader items, the records and the warnings of t.r.
TEST_P(Mapping, ConvertsAsTheRowSays) {
    const mapping_case& c = GetParam();
    ts::scratch_dir dir;
    // as_flags is empty by default, which adds nothing after -m68000.
    ASSERT_TRUE(assemble("t", c.source, c.as_flags));
    std::vector<std::string> args = c.options;
    // The input comes last, after every option and option value of the row; every row expects the
    // module t.r.
    args.push_back("t.o");
    ts::run_result r = convert(args);
    // A failed conversion stops the row before the comparisons and shows elf2obj's error output.
    ASSERT_EQ(r.status, 0) << r.err;
    // In every row, LCLSYM .N matches the N-th local line of the records. In pc32 the data record
    // is listed first, so "here-." at data offset 8 reads LCLSYM .1 (the code, where here is)
    // minus LCLSYM .0 plus 8.
    EXPECT_EQ(items_of("t.r"), c.items);
    // In symbol_kinds, fn follows a 2-byte nop and so is 0x2, and blk's 10-byte common gives un
    // 0xa. zc, a common of 0 bytes, shows 0x1. big, at 0x12345, exceeds 16 bits and is the only
    // absolute marked high.
    EXPECT_EQ(records_of("t.r"), c.records);
    // Compared exactly, so a row whose err is empty fails on any warning.
    EXPECT_EQ(r.err, c.err);
}

// gtest prints a row through this, showing its description instead of the struct's bytes.
void PrintTo(const mapping_case& c, std::ostream* os) {
    *os << c.name;
}

// The row's id names each test, as in Rows/Mapping.ConvertsAsTheRowSays/pc32.
INSTANTIATE_TEST_SUITE_P(Rows, Mapping, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.id); });

} // namespace
