// The ".dbg" debugger symbol file (-g), compared byte for byte with files laid out by hand.
#include <gtest/gtest.h>

#include "tests/link/dbg_helpers.h"
#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::exists;
using testing_support::read_file;
using testing_support::scratch_dir;

// Names every link has, in the order the linker creates them (numbers 1..8).
const std::vector<std::string> LINK_NAMES = {"__H0_end", "__H0_org", "__H1_end", "__H1_org",
                                             "__H2_end", "__H2_org", "STKSIZ",   "_Storg_"};

std::vector<std::string> names_after(std::vector<std::string> more) {
    std::vector<std::string> all = LINK_NAMES;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Module a: a function with a block scope, an argument and a register variable, then file
// scope with a static and a file static, and the structure pt; _main gets pt as its type.
const char* MODULE_A = R"(module a
named pg global 0 _main
named pg 0 4 fs
local pg 0 8
local dt 0 0
DBG_SOURCE_FILE a.c 0x00010002
DBG_STRUCT_TAG pt
DBG_STRUCT_DEF 1 2 4 member x 0 i member y 2 i
DBG_GLOBAL 0 :1
DBG_SOURCE_LINE 10
DBG_BLOCK 0
DBG_ARG p 8 *:1
DBG_REG r 2 i
ABSDATA 4e 56 00 00
NLINE
ABSDATA 4e 71 4e 71
DBG_BLOCK 0xFFFF
DBG_STATIC s 1 c
DBG_FILE_STATIC fs 1 l
USEDATA
ABSDATA 00 00
USECODE
THEEND
)";

// Module b declares pt again with the same layout, and a tag node it never defines; its
// second description of _main changes nothing.
const char* MODULE_B = R"(module b
named un global 0 _main
named dt global 0 cnt
DBG_SOURCE_FILE b.c 0x00030004
DBG_STRUCT_TAG pt
DBG_STRUCT_TAG node
DBG_STRUCT_DEF 1 2 4 member x 0 i member y 2 i
DBG_GLOBAL 0 i
DBG_GLOBAL 1 l
DBG_SOURCE_LINE 5
DBG_FILE_STATIC g 1 i
DBG_TYPEDEF T :2
ABSDATA 4e 75
NLINE
USEDATA
ABSDATA 00 00 00 00
USECODE
THEEND
)";

TEST(DebugFile, TwoModulesByteForByte) {
    scratch_dir dir;
    make("a.r", MODULE_A);
    make("b.r", MODULE_B);
    auto r = link({"-g", "a", "b", "+c", "1000"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Layout: a's code 1000..1008, b's 1008..100a; data from 100a (a's static), cnt at 100c,
    // the data hunk ends at 1012; _Storg_ 3012.
    //
    // Names in pass 2, in order: 9 _main, 10 cnt (pass 1); then a.c 11, pt 12, i 13, x 14,
    // y 15, ":" 16, "*:" 17, p 18, r 19, c 20, s 21, l 22, fs 23, b.c 24, node 25, g 26, T 27
    // (a type is numbered before the name it describes).
    dbg_builder f;
    // a's line block, written at the file-scope block: file change with a.c's date, then
    // line 11 at +4 and the end of line 11 at +4.
    f.lines(0x1000, 0x0000, 11, 10, hex_bytes("fe 00010002 04 04 ff"));
    // Scopes, written at the end: a's function block (line block 0, from +0 to local 0 = +8,
    // entries 0..2), then file scope of a.c (entries 2..6).
    f.scopes({{0, 0, 8, 0, 2}, {11, 0, 0, 2, 6}});
    // b's line block, still open at the end.
    f.lines(0x1008, 0x0000, 24, 5, hex_bytes("fe 00030004 02 ff"));
    f.symbols({
        {18, 17, 1, 8, 0xFFFC},      // p: argument, pointer to pt (structure 1)
        {19, 13, 0, 2, 0xFFFD},      // r: in register 2
        {21, 20, 0, 0x100a, 0x0100}, // s: local 1 in hunk 1
        {23, 22, 0, 0x1004, 0x0000}, // fs: named 1 of a, not global, hunk 0
        {26, 13, 0, 0x100c, 0x0100}, // g: named 1 of b is the global cnt
        {27, 16, 2, 0, 0xFFFA},      // T: typedef of node, a tag without definition
    });
    f.symbols({
        {8, 0, 0, 0x3012, 0xFF00},  // 6: absolutes in list order
        {7, 0, 0, 0x2000, 0xFF00},  //
        {2, 0, 0, 0x1000, 0x0000},  // 8: root code
        {9, 16, 1, 0x1000, 0x0000}, // _main typed by module a
        {1, 0, 0, 0x100a, 0x0000},  //
        {4, 0, 0, 0x100a, 0x0100},  // 11: data
    });
    f.symbols({
        {10, 22, 0, 0x100c, 0x0100}, // cnt typed by module b
        {3, 0, 0, 0x1012, 0x0100},   //
        {6, 0, 0, 0x1012, 0x0200},   // udata
        {5, 0, 0, 0x1012, 0x0200},   //
        {14, 13, 0, 0, 0},           // 16: members of pt
        {15, 13, 0, 2, 0},           //
    });
    f.struct_table({{12, 4, 16, 18}, {25, 0, 18, 18}});
    f.names(names_after({"_main", "cnt", "a.c", "pt", "i", "x", "y", ":", "*:", "p", "r", "c", "s",
                         "l", "fs", "b.c", "node", "g", "T"}));
    // 2 structures at block 7, 27 names (123 bytes) at block 8; 2 line, 1 scope and 3 symbol
    // blocks; absolutes from entry 6, code from 8, data from 11; hint max(3, 5) / 6 + 3.
    f.header({2, 7, 27, 123, 8, 2, 1, 3, 6, 8, 11}, 3);
    EXPECT_EQ(hex_lines(read_file("a.dbg")), hex_lines(f.bytes));
    EXPECT_FALSE(exists("a.dbg.$$$"));
}

TEST(DebugFile, LinkWithoutDebugItems) {
    scratch_dir dir;
    make("m.r", "module m\nnamed pg global 0 f\nABSDATA 4e 75\nTHEEND\n");
    auto r = link({"-g", "m", "-o", "out.x"});
    ASSERT_EQ(r.status, 0) << r.out;
    dbg_builder f;
    f.scopes({}); // nothing but the end mark
    // Code 0..2, the data hunk's two bytes 2..4, no udata.
    f.symbols({
        {8, 0, 0, 0x2004, 0xFF00},
        {7, 0, 0, 0x2000, 0xFF00},
        {2, 0, 0, 0, 0},
        {9, 0, 0, 0, 0},
        {1, 0, 0, 2, 0},
        {4, 0, 0, 2, 0x0100},
    });
    f.symbols({{3, 0, 0, 4, 0x0100}, {6, 0, 0, 4, 0x0200}, {5, 0, 0, 4, 0x0200}});
    f.names(names_after({"f"}));
    // No structures: the name table starts at the structure table's block (4).
    f.header({0, 4, 9, 71, 4, 0, 1, 2, 0, 2, 5}, 3);
    EXPECT_EQ(hex_lines(read_file("out.dbg")), hex_lines(f.bytes));
}

TEST(DebugFile, OnlyWithDashG) {
    scratch_dir dir;
    make("m.r", "module m\nDBG_SOURCE_LINE 1\nNLINE\nTHEEND\n");
    ASSERT_EQ(link({"m"}).status, 0);
    ASSERT_EQ(link({"-g", "-q", "m", "-o", "n"}).status, 0);
    EXPECT_FALSE(exists("m.dbg"));
    EXPECT_FALSE(exists("n.dbg"));
}

// Seven scopes fill one block and start another; the second block's end mark follows its
// one entry. Six symbols of the module fill exactly one block.
TEST(DebugFile, BlocksFillUpAndFollowEachOther) {
    scratch_dir dir;
    std::string items;
    for (int i = 0; i < 6; ++i)
        items += "DBG_BLOCK 0\nDBG_AUTO v" + std::to_string(i) + " -2 i\n";
    items += "DBG_BLOCK 0xFFFF\n";
    make("m.r", "module m\nlocal pg 0 0\n" + items + "THEEND\n");
    ASSERT_EQ(link({"-g", "m"}).status, 0);
    dbg_view v(read_file("m.dbg"));
    ASSERT_EQ(v.scopes.size(), 7u);
    EXPECT_EQ(v.header(14), 2); // scope blocks
    EXPECT_EQ(v.scopes[5], (dbg_words{0, 0, 0, 5, 6}));
    EXPECT_EQ(v.scopes[6], (dbg_words{0, 0, 0, 6, 6})); // file scope, no source file
    // Blocks in the order they filled: both scope blocks at the end of the modules, then the
    // module's symbol block when the first global symbol came.
    EXPECT_EQ(le16(v.bytes, 64), 0x3C48);
    EXPECT_EQ(le16(v.bytes, 128), 0x3C48);
    EXPECT_EQ(le16(v.bytes, 192), 0x3C47);
    EXPECT_EQ(v.header(18), 6); // first_absolute
    EXPECT_EQ(v.symbols[0], (dbg_words{v.number("v0"), v.number("i"), 0, 0xFFFE, 0xFFFE}));
}

// More symbol entries than 16 bits count: the file is still written, and a warning says so.
TEST(DebugFile, TooManyEntriesForTheFileIsWarned) {
    scratch_dir dir;
    std::string items;
    for (int i = 0; i < 33000; ++i)
        items += "DBG_TYPEDEF T i\n";
    make("a.r", "module a\n" + items + "THEEND\n");
    make("b.r", "module b\n" + items + "THEEND\n");
    auto r = link({"-g", "a", "b"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Debugger symbol file a.dbg: 66008 symbol entries, more than its "
                         "16-bit numbers hold.\n"),
              std::string::npos)
        << r.out;
    dbg_view v(read_file("a.dbg"));
    EXPECT_EQ(v.header(18), 66000 - 65536); // first_absolute
}

} // namespace
