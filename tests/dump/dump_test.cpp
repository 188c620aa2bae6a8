/*
 * Tests the object dump tool by building object modules from fixture text, dumping them in a
 * scratch folder and comparing the exit status and the whole output with the banner plus the
 * expected lines. A table of cases covers each item kind, the place counters, debug items,
 * out-of-range numbers and files cut short. Further tests check the usage and failure messages
 * with status 4, bounded output on deep nesting and long names, and the built program run as a
 * separate process.
 */
#include <gtest/gtest.h>

#include "dump/item_dump.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace {

using testing_support::run;
using testing_support::scratch_dir;

// Every run prints this banner first, failures included, so each expected output is compared as
// BANNER followed by the case's own text.
const std::string BANNER = "Tessaly Object Dump Utility - 3.6a - 11-30-87\n";

// Dumps a module described as fixture text; the item stream starts at 0x24.
testing_support::run_result dump_module(const std::string& text) {
    // The scratch folder lives until this function returns, so m.r is written and dumped while it
    // exists.
    scratch_dir dir;
    testing_support::write_file("m.r", fixture::build_or_throw(text));
    // The dump is called in-process with the file name as its only argument, the same form the
    // usage check in FailuresGiveStatus4 accepts.
    return run(dump::run, {"m.r"});
}

// One table row: name labels any failed expectation, module is fixture text for build_or_throw,
// and lines omits the banner.
struct dump_case {
    const char* name;
    const char* module;
    const char* lines; // the output after the banner
};

// Each output line shows the place, the item's file offset and that place's counter. For example,
// in "literal data" the item at 0x24 with counter 0 holds three bytes, so the next item sits at
// 0x28 (four bytes in the file) with counter 3. In "places keep their counters", DS 10 leaves Code
// at 0x0a, Data starts at 0, and switching back to Code resumes at 0x0a.
const dump_case CASES[] = {
    {"only THEEND", "module m\nTHEEND\n", "Code (0024) (0000): TheEnd\n"},
    {"large code model", "module m\nmagic large\nTHEEND\n",
     "Large code model used.\nCode (0024) (0000): TheEnd\n"},
    {"literal data", "module m\nABSDATA aa bb cc\nTHEEND\n",
     "Code (0024) (0000): Data( 3)  aa bb cc\n"
     "Code (0028) (0003): TheEnd\n"},
    {"expression tree",
     "module m\nnamed un global 0 a\nnamed un global 0 b\nnamed un global 0 c\n"
     "named un global 0 _count\nEXPR ADD GBLSYM 3 SMLINT 4\nTHEEND\n",
     "Code (0024) (0000): Expr ADD\n"
     "                 GBLSYM 3, _count\n"
     "                 SMLINT: 4\n"
     "Code (0028) (0002): TheEnd\n"},
    {"nested operands indent by four",
     "module m\nEXPR SUB LRGCODE 0x10 EXPR NEG MEDINT -2048\nLEXPR EXPR SEG SMLNEG -16\nTHEEND\n",
     "Code (0024) (0000): Expr SUB\n"
     "                 LRGCODE: 0010\n"
     "                 Expr NEG\n"
     "                     MEDINT: -2048\n"
     "Code (002b) (0002): Long Expr SEG\n"
     "                 SMLNEG: -16\n"
     "Code (002e) (0006): TheEnd\n"},
    {"places keep their counters",
     "module m\nSPACE 10\nUSEDATA\nHUGINT 0x12345678\nUSECODE\nLRGDATA 0xFFFE\nTHEEND\n",
     "Code (0024) (0000): DS 10\n"
     "Code (0026) (000a): Use Data\n"
     "Data (0027) (0000): HUGINT: 1234 5678\n"
     "Data (002c) (0004): Use Code\n"
     "Code (002d) (000a): LRGDATA: fffe\n"
     "Code (0030) (000c): TheEnd\n"},
    {"common blocks restart at 0",
     "module m\nnamed un global 8 blk\nUSECOMN 0\nSPACE 4\nUSECOMN 0\nLRGINT -2\nTHEEND\n",
     "Code (0024) (0000): Use Common #0, blk\n"
     "C  0 (0026) (0000): DS 4\n"
     "C  0 (0028) (0004): Use Common #0, blk\n"
     "C  0 (002a) (0000): LRGINT: -2\n"
     "C  0 (002d) (0002): TheEnd\n"},
    {"byte, word and long producing items",
     "module m\nBEXPR SMLINT 1\nBREL CODEREF 0x123\nWREL DATAREF 0\nSTARTAD BSSREF 0xFFF\n"
     "SEGREL dst 4 LRGDATA 0x10\nINTJSR\nNLINE\nLCLSYM 7\nTHEEND\n",
     "Code (0024) (0000): Byte SMLINT: 1\n"
     "Code (0026) (0001): BREL CODEREF: 0123\n"
     "Code (0029) (0002): WREL DATAREF: 0000\n"
     "Code (002c) (0004): Start address BSSREF: 0fff\n"
     "Code (002f) (0004): SEGREL (dst, 4) LRGDATA: 0010\n"
     "Code (0034) (0006): Local Machine call\n"
     "Code (0035) (0007): New line\n"
     "Code (0036) (0007): LCLSYM .7\n"
     "Code (0038) (0009): TheEnd\n"},
    {"unknown items and bad operands",
     "module m\nBYTES 0e e5 f1 81\nBYTES 21 f4 12 34 81\nBYTES f0 fe\nTHEEND\n",
     "Code (0024) (0000): Unknown loader item '0e'\n"
     "Code (0025) (0000): Unknown loader item 'e5'\n"
     "Code (0026) (0000): Byte Invalid operator in evaluate 81\n"
     "Code (0028) (0001): Expr ADD\n"
     "                 USECODE: 1234\n"
     "                 Invalid operator in evaluate 81\n"
     "Code (002d) (0003): DATASEG\n"
     "Code (002e) (0005): CODESEG\n"
     "Code (002f) (0007): TheEnd\n"},
    {"a SEGREL met as an operand shows its operand at depth 0",
     "module m\nEXPR ADD SEGREL src 2 EXPR NEG SMLINT 1 SMLINT 2\nTHEEND\n",
     "Code (0024) (0000): Expr ADD\n"
     "                 SEGREL (src, 2) Expr NEG\n"
     "                 SMLINT: 1\n"
     "                 SMLINT: 2\n"
     "Code (002a) (0002): TheEnd\n"},
    {"debug items in words",
     "module m\nnamed dt global 0 gvz\nlocal pg 0 0x1234\n"
     "DBG_BLOCK 0xFFFF\nDBG_BLOCK 0\nDBG_AUTO n -4 i\nDBG_ARG p 8 *c\nDBG_REG r 7 l\n"
     "DBG_ARG_REG q 15 C\nDBG_STATIC s 0 f\nDBG_FILE_STATIC fs 0 d\nDBG_GLOBAL 0 I\n"
     "DBG_TYPEDEF t v\nDBG_SOURCE_FILE a.c 0x00010002\nDBG_SOURCE_LINE 42\nTHEEND\n",
     "Code (0024) (0000): Start of file scope symbols\n"
     "Code (0027) (0000): Block start, ends @ 1234\n"
     "Code (002a) (0000): Auto var n @-4  type: i\n"
     "Code (0030) (0000): Arg var p @8  type: *c\n"
     "Code (0037) (0000): Reg var r (a3)  type: l\n"
     "Code (003c) (0000): Arg reg var q (fp7)  type: C\n"
     "Code (0041) (0000): Static var s $0  type: f\n"
     "Code (0047) (0000): File static var fs #0 gvz  type: d\n"
     "Code (004e) (0000): Global var #0, gvz  type: I\n"
     "Code (0052) (0000): Typedef t  type: v\n"
     "Code (0056) (0000): Source file: a.c  date: 65538\n"
     "Code (005f) (0000): source line #42\n"
     "Code (0062) (0000): TheEnd\n"},
    {"structures",
     "module m\nDBG_STRUCT_TAG point\nDBG_STRUCT_DEF 1 2 4\n  field x 0 3 5 *c\n"
     "  member next 2 *:1\nDBG_TYPEDEF pt :1\nTHEEND\n",
     "Code (0024) (0000): Struct #1  'point'\n"
     "Code (002b) (0000): Struct #1  'point'  2 members  4 bytes\n"
     "                 field x @0  pos 3  wid 5  type: *c\n"
     "                 member next @2  type: *:   #1 'point'\n"
     "Code (0047) (0000): Typedef pt  type: :   #1 'point'\n"
     "Code (004e) (0000): TheEnd\n"},
    {"out-of-range numbers are shown safely",
     "module m\nGBLSYM 9\nDBG_BLOCK 3\nDBG_REG r 16 i\nDBG_TYPEDEF t :7\nTHEEND\n",
     "Code (0024) (0000): GBLSYM 9, ?\n"
     "Code (0026) (0002): Block start, ends @ ????\n"
     "Code (0029) (0002): Reg var r (r16)  type: i\n"
     "Code (002e) (0002): Typedef t  type: :   #7 '?'\n"
     "Code (0034) (0002): TheEnd\n"},
    {"a symbol with a data count word keeps later names in step",
     "module m\nnamed dt global|data 0 first data=3\nnamed dt global 0 second\nGBLSYM 1\nTHEEND\n",
     "Code (0024) (0000): GBLSYM 1, second\n"
     "Code (0026) (0002): TheEnd\n"},
    {"end of file before THEEND ends after the last complete line",
     "module m\nSMLINT 1\nEXPR ADD SMLINT 1\ntruncate 39\n", "Code (0024) (0000): SMLINT: 1\n"},
    {"end of file inside the last symbol name keeps the name as far as it goes",
     "module m\nnamed ab 0 1 first\nnamed ab 0 1 second\nGBLSYM 0\nGBLSYM 1\nTHEEND\n"
     "truncate 61\n",
     "Code (0024) (0000): GBLSYM 0, first\n"
     "Code (0026) (0002): GBLSYM 1, sec\n"
     "Code (0028) (0004): TheEnd\n"},
};

// EXPECT rather than ASSERT lets every case run even after one fails, and streaming c.name tells
// which case broke.
TEST(ItemDump, ShowsEveryItemAsSpecifiedForTheLoader) {
    for (const auto& c : CASES) {
        auto r = dump_module(c.module);
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, BANNER + c.lines) << c.name;
    }
}

// Each file is built to trip one refusal: a third magic, a module cut at 20 bytes, a library
// instead of a module, and an overridden locals position.
TEST(ItemDump, FailuresGiveStatus4) {
    scratch_dir dir;
    testing_support::write_file("third.r",
                                fixture::build_or_throw("module m\nmagic third\nTHEEND\n"));
    testing_support::write_file("short.r",
                                fixture::build_or_throw("module m\nTHEEND\ntruncate 20\n"));
    testing_support::write_file("lib.a", fixture::build_or_throw("library\nblock\n"));
    testing_support::write_file(
        "tables.r", fixture::build_or_throw(
                        "module m\nnamed pg global 0 abc\noverride locals_pos 1\nTHEEND\n"));
    // output serves both as the expected text after the banner and as the label when the status
    // check fails.
    struct failure_case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{}, "usage: itemdump file\n"},
        {{"a", "b"}, "usage: itemdump file\n"},
        {{"missing.r"}, "Cannot open input file: missing.r\n"},
        {{"third.r"}, "Bad object file!"},
        {{"short.r"}, "Bad object file!"},
        {{"lib.a"}, "Bad object file!"},
        {{"tables.r"}, "Not enough memory!"},
    };
    // These call dump::run directly with the raw arguments, so the missing file is never created
    // in the scratch folder.
    for (const auto& c : cases) {
        auto r = run(dump::run, c.args);
        EXPECT_EQ(r.status, 4) << c.output;
        EXPECT_EQ(r.out, BANNER + c.output);
    }
}

TEST(ItemDump, HostileNestingAndLongNamesStayBounded) {
    // The byte 2c repeated 5000 times and then 31 form a single item; the test only requires
    // status 0, output under 300 bytes per repeated byte, and that TheEnd is still reached
    // afterwards.
    std::string deep = "module m\nBYTES";
    for (int i = 0; i < 5000; ++i)
        deep += " 2c";
    deep += " 31\nTHEEND\n";
    auto r = dump_module(deep);
    EXPECT_EQ(r.status, 0);
    // 5000 * 300 gives 1,500,000 bytes as the limit on output size.
    EXPECT_LT(r.out.size(), 5000u * 300);
    EXPECT_NE(r.out.find("TheEnd"), std::string::npos);

    // A 300-character symbol name is built so that the name-length limit shows in the GBLSYM line.
    auto n = dump_module("module m\nnamed un global 0 " + std::string(300, 'x') +
                         "\nGBLSYM 0\nTHEEND\n");
    // Only the first 127 characters of the name are printed, followed directly by the newline.
    EXPECT_NE(n.out.find("GBLSYM 0, " + std::string(127, 'x') + "\n"), std::string::npos);

    // Types have no length limit: every modifier is shown.
    std::string modifiers(300, '*');
    // This contrasts with names: a type string of 300 modifiers is printed whole.
    auto t = dump_module("module m\nDBG_TYPEDEF t " + modifiers + "i\nTHEEND\n");
    EXPECT_NE(t.out.find("Typedef t  type: " + modifiers + "i\n"), std::string::npos);
}

// Runs the built itemdump executable through the shell, so the program's own entry point and its
// exit status are covered, not just dump::run.
TEST(ItemDump, ProgramRunsOnARealFile) {
    scratch_dir dir;
    testing_support::write_file("m.r", fixture::build_or_throw("module m\nTHEEND\n"));
    std::string out;
    int status =
        testing_support::run_command(testing_support::program_path("itemdump") + " m.r", &out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, BANNER + "Code (0024) (0000): TheEnd\n");
}

} // namespace
