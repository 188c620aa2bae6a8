// Whole links: size line, hunk map, ".sym" listing and image bytes, compared exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "link/input_files.h"
#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::read_file;
using testing_support::read_text;
using testing_support::scratch_dir;

// A root program: main calls helper (same hunk, PC-relative), addresses its table in the
// data through the base register (WREL and SEGREL), jumps to helper by absolute address
// and branches back to its own start.
const char* MAIN = R"(module main
header_flags short_code_refs
named pg global|entry 0 start
named dt global 0 table
named un global 0 helper
local pg 0 0
USECODE
ABSDATA 61 00
WREL GBLSYM 2
ABSDATA 41 fa
WREL GBLSYM 1
ABSDATA 30 39
SEGREL src 2 GBLSYM 1
ABSDATA 4e b9
LEXPR GBLSYM 2
ABSDATA 60
BREL LCLSYM 0
ABSDATA 4e 75
USEDATA
ABSDATA 00 01 00 02
LEXPR GBLSYM 2
THEEND
)";

const char* UTIL = R"(module util
named pg global 0 helper
ABSDATA 4e 75
THEEND
)";

TEST(Link, SmallProgramIsByteExact) {
    scratch_dir dir;
    make("main.r", MAIN);
    make("util.r", UTIL);
    auto r = link({"main", "util", "+c", "1000", "-tv"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(after_banner(r.out),
              "Base: 000000   Code: 000018  Data: 00000a  Udata: 000000  Total: 000022\n"
              "Jump Table: 0\n"
              "Hunk: 0   Seg=0\n"
              "\t\tFile offset =0x001c size=0x18\n"
              "\t\tHtab:0000  0   Stab:0000  0\n"
              "Hunk: 1   Seg=0\n"
              "\t\tFile offset =0x0034 size=0xa\n"
              "\t\tHtab:0000  0   Stab:0000  0\n"
              "Hunk: 2   Seg=0\n"
              "\t\tFile offset =0x003e size=0x0\n"
              "\t\tHtab:0000  0   Stab:0000  0\n");
    EXPECT_EQ(read_text("main.sym"), "Segment 00:  Hunk 000\n"
                                     "\t00001000 __H0_org\n"
                                     "\t00001000 start\n"
                                     "\t00001016 helper\n"
                                     "\t00001018 __H0_end\n"
                                     "\n"
                                     "Segment 00:  Hunk 001\n"
                                     "\t00001018 __H1_org\n"
                                     "\t00001018 table\n"
                                     "\t00001022 __H1_end\n"
                                     "\n"
                                     "Segment 00:  Hunk 002\n"
                                     "\t00001022 __H2_org\n"
                                     "\t00001022 __H2_end\n"
                                     "\n"
                                     "ABSOLUTES:\n"
                                     "\t00003022 _Storg_\n"
                                     "\t00002000 STKSIZ\n"
                                     "\n");
    // small_data_base = 0x1018 + 0x7FFE = 0x9016; table - 0x9016 = 0x8002.
    EXPECT_EQ(read_file("main"),
              hex_bytes("601a 00000018 0000000a 00000000 00000000 00000000 00001000 0001"
                        "6100 0014"     // BSR.W helper (PC-relative)
                        "41ed 8002"     // LEA table(A5),A0
                        "302d 8002"     // MOVE.W table(A5),D0
                        "4eb9 00001016" // JSR helper
                        "60ec"          // BRA.S start
                        "4e75"          // main's RTS
                        "4e75"          // helper
                        "0001 0002 00001016 0000"));
}

TEST(Link, FarCallGoesThroughJumpTable) {
    scratch_dir dir;
    // caller reaches far_fn by a 16-bit PC-relative JSR; far_fn lies 0x9000 bytes on.
    make("caller.r", R"(module caller
header_flags short_code_refs
named un global 0 far_fn
ABSDATA 4e ba
WREL GBLSYM 0
THEEND
)");
    make("far.r", R"(module far
code_size 0x9002
named pg global 0x9000 far_fn
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
SPACE 4096
ABSDATA 4e 75
THEEND
)");
    auto r = link({"caller", "far", "-x"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Code: 4 + 0x9002 = 0x9006; data base 0x9006; slot at 0x9006; small_data_base 0x11004.
    auto image = read_file("caller");
    EXPECT_EQ(slice(image, 28, 4), hex_bytes("4ead 8002")); // JSR slot(A5): 0x9006 - 0x11004
    EXPECT_EQ(slice(image, 28 + 0x9006, 8), hex_bytes("4ef9 00009004 0000"));
    EXPECT_EQ(image.size(), 28u + 0x9006 + 8);
    EXPECT_NE(r.out.find("\t L     00009004 00009006 far_fn\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Hunk: 1   Seg=0\n\t\t     9022 8\n\t\tHtab:0006  1   Stab:0000  0\n"),
              std::string::npos);
}

// Data kept with the code (marked by elf2obj) is reached where it lies: near, PC-relative; too
// far, an error, never the jump table's slot, whose jump instruction would be read as the data.
TEST(Link, DataKeptWithTheCodeIsNeverReachedThroughASlot) {
    scratch_dir dir;
    make("main.r", R"(module main
header_flags short_code_refs
named un global 0 tab
ABSDATA 41 fa
WREL GBLSYM 0
ABSDATA 4e 75
THEEND
)");
    std::string pad = "module pad\n";
    for (int k = 0; k < 9; ++k)
        pad += "SPACE 4096\n";
    make("pad.r", pad + "THEEND\n");
    make("data.r", "module data\nnamed pg global|codedata 0 tab\nABSDATA 54 31\nTHEEND\n");
    make("func.r", "module func\nnamed pg global 0 tab\nABSDATA 4e 75\nTHEEND\n");

    auto near = link({"main", "data", "pad", "-o", "near"});
    ASSERT_EQ(near.status, 0) << near.out;
    EXPECT_EQ(slice(read_file("near"), 28, 8), hex_bytes("41fa 0004 4e75 5431"));

    auto far = link({"main", "pad", "data", "-o", "far"});
    EXPECT_EQ(far.status, 1);
    EXPECT_NE(far.out.find("Branch out of range @pc=2"), std::string::npos) << far.out;

    // A function that far away is reached through its slot, as ever; a second definition
    // marked as data is refused as multiply defined and changes nothing.
    const std::vector<std::vector<std::string>> calls = {
        {"main", "pad", "func", "-o", "call"}, {"main", "pad", "func", "data", "-o", "call"}};
    for (const auto& args : calls) {
        auto call = link(args);
        ASSERT_EQ(call.status, 0) << call.out;
        EXPECT_EQ(slice(read_file("call"), 28, 2), hex_bytes("41ed")); // lea slot(a5),a0
    }

    // The same through an operand after another word (movem.l (d16,PC),d0-d3), and from the
    // root to data kept with an overlay's code, which nothing in the root can reach.
    make("movem.r", R"(module movem
header_flags short_code_refs
named un global 0 tab
ABSDATA 4c fa 00 0f
SEGREL src 4 GBLSYM 0
ABSDATA 4e 75
THEEND
)");
    const std::vector<std::vector<std::string>> out_of_reach = {
        {"movem", "pad", "data", "-o", "movem_far"},
        {"main", "+o", "data", "-o", "overlay"},
    };
    for (const auto& args : out_of_reach) {
        auto r = link(args);
        EXPECT_EQ(r.status, 1) << args[0] << args[1];
        EXPECT_NE(r.out.find("Branch out of range"), std::string::npos) << r.out;
    }
}

TEST(Link, LibrarySearchLoadsOnlyWhatIsNeeded) {
    scratch_dir dir;
    make("main.r",
         "module main\nnamed un global 0 puts\nnamed pg global 0 strlen\nABSDATA 4e 75\nTHEEND\n");
    make("c.lib", R"(library
block
entry puts puts
entry strlen strlen
entry unused unused
module puts
named pg global 0 puts
named un global 0 strlen
ABSDATA 4e 71
THEEND
module strlen
named pg global 0 strlen
ABSDATA 4e 72
THEEND
module unused
named pg global 0 unused
ABSDATA 4e 73
THEEND
)");
    auto r = link({"main", "-lc", "-t"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(after_banner(r.out),
              "file: <c.lib>(strlen) User symbol <strlen> overrides library symbol.\n"
              "Base: 000000   Code: 000004  Data: 000002  Udata: 000000  Total: 000006\n");
    EXPECT_EQ(slice(read_file("main"), 28, 6), hex_bytes("4e75 4e71 0000"));
    // -m switches the warning off.
    r = link({"-m", "main", "-l", "c"});
    EXPECT_EQ(after_banner(r.out),
              "Base: 000000   Code: 000004  Data: 000002  Udata: 000000  Total: 000006\n");
}

TEST(Link, LibraryIsSearchedOnceThroughEveryBlock) {
    scratch_dir dir;
    make("main.r", "module main\nnamed un global 0 a\nTHEEND\n");
    // Directory order: b before a, so a's need for b is met only when the library is named
    // again. The entries of `a` lie in a second directory block.
    make("l.lib", R"(library
block
entry b b
module b
named pg global 0 b
ABSDATA bb
THEEND
block
entry a a
module a
named pg global 0 a
named un global 0 b
ABSDATA aa
THEEND
)");
    auto r = link({"main", "-ll", "-o", "once"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(after_banner(r.out),
              "Undefined symbol: b\n"
              "Base: 000000   Code: 000002  Data: 000002  Udata: 000000  Total: 000004\n");
    EXPECT_FALSE(testing_support::exists("once"));
    r = link({"main", "-ll", "-ll", "-o", "twice"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(slice(read_file("twice"), 28, 4), hex_bytes("aa bb 0000"));
}

TEST(Link, SearchesClib68AndTakesSeveralModulesPerFile) {
    scratch_dir dir;
    make("main.r", "module main\nnamed un global 0 f\nABSDATA 4e 75\nTHEEND\n"
                   "module second\nABSDATA 4e 71\nTHEEND\n");
    testing_support::write_file("x", {});
    std::system("mkdir -p A B");
    make("B/lib.lib",
         "library\nblock\nentry f f\nmodule f\nnamed pg global 0 f\nABSDATA 4e 72\nTHEEND\n");
    setenv("CLIB68", "A;B/", 1);
    auto r = link({"main", "-llib", "-o", "out"});
    unsetenv("CLIB68");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(slice(read_file("out"), 28, 6), hex_bytes("4e75 4e71 4e72"));
}

// Build systems hand over absolute paths: names of several hundred characters work for every
// file a link reads and writes, from the command line and from an argument file.
TEST(Link, LongPathNames) {
    scratch_dir dir;
    std::string deep = std::filesystem::current_path().string();
    for (int level = 0; level < 4; ++level)
        deep += "/" + std::string(60, char('a' + level));
    std::filesystem::create_directories(deep);
    make(deep + "/main.r", "module main\nnamed un global 0 f\nABSDATA 4e 75\nTHEEND\n");
    make(deep + "/lib.lib",
         "library\nblock\nentry f f\nmodule f\nnamed pg global 0 f\nABSDATA 4e 72\nTHEEND\n");
    testing_support::write_text(deep + "/args", deep + "/main -l" + deep + "/lib\n");
    auto r = link({"-f", deep + "/args", "-t", "-g", "-o", deep + "/out"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(slice(read_file(deep + "/out"), 28, 4), hex_bytes("4e75 4e72"));
    EXPECT_TRUE(testing_support::exists(deep + "/out.sym"));
    EXPECT_TRUE(testing_support::exists(deep + "/out.dbg"));
}

TEST(Link, ArgumentFileAndCommons) {
    scratch_dir dir;
    make("a.r", "module a\nnamed un global 3 buf3\nnamed un global 4 buf4\nTHEEND\n");
    make("b.r", "module b\nbss_size 1\nnamed un global 2 buf4\nnamed un global 10 buf3\nTHEEND\n");
    testing_support::write_text("args", "a.r b.r\r\n-o out -t\n");
    auto r = link({"-f", "args"});
    ASSERT_EQ(r.status, 0) << r.out;
    // Pass 1 leaves one byte of uninitialised data; buf3 (10 bytes) goes to 2, buf4 (4) to 12.
    EXPECT_NE(read_text("out.sym").find("Segment 00:  Hunk 002\n"
                                        "\t00000002 __H2_org\n"
                                        "\t00000004 buf3\n"
                                        "\t0000000e buf4\n"
                                        "\t00000012 __H2_end\n"),
              std::string::npos)
        << read_text("out.sym");
}

// Every -f file is read whole, also when another follows it.
TEST(Link, ArgumentFilesOneAfterAnother) {
    const struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"a.r", "-f", "one", "-f", "two", "-t"}},
        {{"a.r", "-f", "empty", "-f", "one", "-f", "two", "-t"}},
        {{"-f", "one", "a.r", "-f", "two", "-o", "a", "-t"}},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        make("a.r", "module a\nnamed pg global 0 in_a\nABSDATA 4e 75\nTHEEND\n");
        make("b.r", "module b\nnamed pg global 0 in_b\nABSDATA 4e 75\nTHEEND\n");
        make("c.r", "module c\nnamed pg global 0 in_c\nABSDATA 4e 75\nTHEEND\n");
        testing_support::write_text("empty", "");
        testing_support::write_text("one", "b.r\n");
        testing_support::write_text("two", "c.r\n");
        auto r = link(c.args);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string sym = read_text("a.sym");
        for (const char* name : {"in_a", "in_b", "in_c"})
            EXPECT_NE(sym_address(sym, name), -1) << name << " after " << c.args[2];
    }
}

TEST(Link, DotsThatBeginAPathComponentStartNoExtension) {
    // The default output, its listing and debugger file keep to the input's folder.
    scratch_dir dir;
    ASSERT_EQ(std::system("mkdir .build sub"), 0);
    make(".build/main.r", "module main\nABSDATA 4e 75\nTHEEND\n");
    auto r = link({"sub/../.build/main.r", "-t"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(testing_support::list_dir(".build"),
              (std::vector<std::string>{"main", "main.r", "main.sym"}));
    r = link({"-o", "./prog", "-t", ".build/main.r"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(testing_support::exists("prog.sym"));
}

TEST(Link, OverlayCodeLandsInItsFileArea) {
    scratch_dir dir;
    make("root.r", "module root\nABSDATA 4e b9\nLEXPR INT 0x12345678\nTHEEND\n");
    make("ov.r",
         "module ov\nnamed pg global 2 ov_fn\nABSDATA 4e 71 4e 75\nLEXPR CODEREF 2\nTHEEND\n");
    auto r = link({"+c", "400", "root", "+o", "ov", "-t", "-v"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string sym = read_text("root.sym");
    EXPECT_NE(
        sym.find(
            "Segment 01:  Hunk 003\n\t00000000 __H3_org\n\t00000002 ov_fn\n\t00000008 __H3_end\n"),
        std::string::npos)
        << sym;
    // Root code 6 bytes at 0x400, data 2 bytes, then the overlay hunk linked from address 0.
    EXPECT_EQ(read_file("root"),
              hex_bytes("601a 00000006 00000002 00000000 00000000 00000000 00000400 0001"
                        "4eb9 12345678"
                        "0000"
                        "4e71 4e75 00000002"));
}

TEST(Link, StatusLineOnlyOnAConsole) {
    scratch_dir dir;
    make("m.r", "module m\nnamed pg global 0 x\nTHEEND\n");
    make("n.r", "module n\nnamed pg global 0 x\nTHEEND\n");
    auto r = link({"m", "n"}, true);
    EXPECT_EQ(r.out, "\rVeltro Rom Linker 3.6b  3-22-88\n\r"
                     " m\r"
                     " n\r"
                     "file: <n.r>(n) x multiply defined\r\n"
                     " n\r"
                     "  \r"
                     "\rBase: 000000   Code: 000000  Data: 000002  Udata: 000000  Total: 000002\n\r"
                     " m.r\r"
                     " >m \r"
                     " n.r\r"
                     " >n \r"
                     " pass2 cleanup\r"
                     "              \r");
    // +q takes effect after the banner.
    r = link({"+q", "m", "n"}, true);
    EXPECT_EQ(r.out, "\rVeltro Rom Linker 3.6b  3-22-88\n\r"
                     "file: <n.r>(n) x multiply defined\n"
                     "Base: 000000   Code: 000000  Data: 000002  Udata: 000000  Total: 000002\n");
}

} // namespace
