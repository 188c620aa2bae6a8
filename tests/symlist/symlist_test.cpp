// symlist on object files and libraries built from descriptions, compared line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "symlist/symlist.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace ts = testing_support;

namespace {

// build_or_throw throws on an invalid description, so a bad fixture stops the test before any file
// is written.
void write_fixture(const std::string& path, const std::string& text) {
    ts::write_file(path, fixture::build_or_throw(text));
}

// 24 code bytes plus 4 data bytes give the total 28 (0x1c) in the listing. The undefined global
// _buffer has the nonzero value 0x100 and is listed as Gl, and names longer than eight characters
// are cut, as in _a_very_.
const char* UTIL = R"(module util
code_size 24
data_size 4
named pg global 0 _util
named pg 0 8 loop
named dt global 0 _count
named un global 0 _printf
named un global 0x100 _buffer
named pg global 0x1a2b _a_very_long_name
THEEND
)";

const char* UTIL_LISTING =
    "util.o(util    ): code: 24 data: 4 udata: 0  total: 28 (0x1c)\n"
    "  0000 Pg _util     0008 pg loop      0000 Dt _count    0000 Un _printf \n"
    "  0100 Gl _buffer   1a2b Pg _a_very_\n";

// A code size of 0x10000 with 6 bss bytes gives 65542 (0x10006), so sizes above 16 bits are shown
// whole, and the bss size is listed as udata.
const char* MAIN = R"(module main
code_size 0x10000
bss_size 6
named pg global|entry 0 _main
THEEND
)";

const char* MAIN_LISTING = "main.o(main    ): code: 65536 data: 0 udata: 6  total: 65542 "
                           "(0x10006)\n"
                           "  0000 Pg _main   \n";

// Sum of both modules: code 24 + 65536 = 65560, data 4, udata 6, total 65570 (0x10022).
const char* TOTALS_OF_BOTH = "Totals Code: 65560 Data: 4 Udata: 6  total: 65570 (0x10022)\n";

TEST(Symlist, SizeLineAndFourSymbolsToALine) {
    ts::scratch_dir dir;
    write_fixture("util.o", UTIL);
    ts::run_result r = ts::run(symlist::run, {"util.o"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, UTIL_LISTING);
}

// With -l every symbol has a line of its own: "  value tag name".
TEST(Symlist, TagsByKindAndFlags) {
    struct tag_case {
        const char* kind;
        const char* flags;
        unsigned value;
        const char* tag;
    } cases[] = {
        {"0", "-", 0, "??"},
        {"0", "global", 0, "??"},
        {"ab", "-", 1, "ab"},
        {"ab", "global", 1, "Ab"},
        {"pg", "global", 2, "Pg"},
        {"dt", "-", 3, "dt"},
        {"oc", "global", 4, "Oc"},
        {"rf", "-", 5, "rf"},
        {"ov", "global", 6, "Ov"},
        {"un", "-", 0, "un"},
        {"un", "-", 16, "un"},
        {"un", "dirdef", 0, "un"},
        {"un", "global", 0, "Un"},
        {"un", "global", 0x10, "Gl"},
        {"un", "global|dirdef", 0, "Ud"},
        {"un", "global|dirdef", 0x10, "Gl"},
        {"wk", "global", 8, "Wk"},
        {"bs", "-", 9, "bs"},
        {"gr", "global", 10, "Gr"},
        {"ps", "-", 11, "ps"},
        {"ss", "global", 12, "Ss"},
        {"ms", "-", 13, "ms"},
        {"cm", "global", 14, "Cm"},
        {"cl", "-", 15, "cl"},
        {"0x17", "global", 0, "Un"},
        {"0xf3", "-", 0x3f3, "dt"},
    };
    ts::scratch_dir dir;
    std::string text = "module tags\n";
    std::string want = "t.o(tags    ): code: 0 data: 0 udata: 0  total: 0 (0x0)";
    // All symbols go into one module, named sym0, sym1 and so on, while the expected -l lines are
    // built alongside with the same %04x value format and a final newline.
    int n = 0;
    for (const tag_case& c : cases) {
        std::string name = "sym" + std::to_string(n++);
        text += std::string("named ") + c.kind + " " + c.flags + " " + std::to_string(c.value) +
                " " + name + "\n";
        char line[64];
        std::snprintf(line, sizeof line, "\n  %04x %s %s", c.value, c.tag, name.c_str());
        want += line;
    }
    write_fixture("t.o", text + "THEEND\n");
    EXPECT_EQ(ts::run(symlist::run, {"-l", "t.o"}).out, want + "\n");
}

TEST(Symlist, LongFormWithPrefix) {
    ts::scratch_dir dir;
    write_fixture("seg.o", R"(module seg
code_size 2
named pg global|high 0x30004 _far
named gr high 0x20000 _group
named dt global|code|data 0x12 _counted code=7 data=9
named pg high|code|data 0x5ffff _both code=3 data=1
named un global|dirdef 0 _a_name_longer_than_eight
THEEND
)");
    // The expected lines show a high value split into its low 16 bits and a segment number:
    // 0x30004 gives 0004 seg# 3, and 0x20000 on a group gives grp# 2. The code= number shows as
    // class#. For _both, 0x5ffff gives ffff seg# 5 with class# 3, and data=1 is not shown.
    ts::run_result r = ts::run(symlist::run, {"-lo", "seg.o"});
    EXPECT_EQ(r.out, "seg.o(seg     ): code: 2 data: 0 udata: 0  total: 2 (0x2)\n"
                     "seg.o(seg     ):   0004 Pg seg# 3  _far\n"
                     "seg.o(seg     ):   0000 gr grp# 2  _group\n"
                     "seg.o(seg     ):   0012 Dt class# 7  _counted\n"
                     "seg.o(seg     ):   ffff pg seg# 5  class# 3  _both\n"
                     "seg.o(seg     ):   0000 Ud _a_name_longer_than_eight\n");

    // The prefix also starts the short form's lines; a module without a name uses "file: ".
    write_fixture("anon.o", "module \"\"\ncode_size 1\nnamed ab global 7 x\nTHEEND\n");
    r = ts::run(symlist::run, {"-o", "anon.o"});
    EXPECT_EQ(r.out, "anon.o: code: 1 data: 0 udata: 0  total: 1 (0x1)\n"
                     "anon.o:   0007 Ab x       \n");
}

// The expected outputs show that -n drops the size line and -s the symbols, so with both each file
// leaves only an empty line, and that -SN acts like -sn. Neither the -n -s case nor the case
// starting with a lone - ends in a Totals line.
TEST(Symlist, OptionsActOnTheFilesAfterThem) {
    ts::scratch_dir dir;
    write_fixture("util.o", UTIL);
    write_fixture("main.o", MAIN);
    struct option_case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"util.o", "main.o"}, std::string(UTIL_LISTING) + MAIN_LISTING + TOTALS_OF_BOTH},
        {{"util.o", "-s", "main.o"},
         std::string(UTIL_LISTING) +
             "main.o(main    ): code: 65536 data: 0 udata: 6  total: 65542 (0x10006)\n" +
             TOTALS_OF_BOTH},
        {{"-n", "-s", "util.o", "main.o"}, "\n\n"},
        {{"-SN", "util.o"}, "\n"},
        {{"-n", "main.o"}, "\n  0000 Pg _main   \n"},
        // Any other letter ends the option word: the 's' after 'x' is not seen.
        {{"-nxs", "main.o"}, "\n  0000 Pg _main   \n"},
        {{"-", "main.o", "util.o", "-n"}, std::string(MAIN_LISTING) + UTIL_LISTING},
    };
    for (const option_case& c : cases) {
        ts::run_result r = ts::run(symlist::run, c.args);
        EXPECT_EQ(r.status, 0);
        // Both arguments are printed to tell the cases apart; every case has at least two.
        EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    }
}

TEST(Symlist, LibrariesAreWalkedMemberByMember) {
    ts::scratch_dir dir;
    write_fixture("c.lib", R"(library
block
entry one _one
module one
code_size 4
named pg global 0 _one
THEEND
block
entry two _two
module two
magic large
data_size 8
named dt global 4 _two
THEEND
module ""
magic third
bss_size 2
THEEND
)");
    // Members are listed in order with the library's name as prefix. The large magic adds Lrg, the
    // unnamed module gets the plain "c.lib: " prefix, and the totals are 4 + 8 + 2 = 14 (0xe).
    ts::run_result r = ts::run(symlist::run, {"c.lib"});
    EXPECT_EQ(r.out, "c.lib(one     ): code: 4 data: 0 udata: 0  total: 4 (0x4)\n"
                     "  0000 Pg _one    \n"
                     "c.lib(two     ): Lrg code: 0 data: 8 udata: 0  total: 8 (0x8)\n"
                     "  0004 Dt _two    \n"
                     "c.lib: code: 0 data: 0 udata: 2  total: 2 (0x2)\n"
                     "Totals Code: 4 Data: 8 Udata: 2  total: 14 (0xe)\n");

    write_fixture("one.lib",
                  "library\nblock\nentry a _a\nmodule a\nnamed pg global 0 _a\nTHEEND\n");
    // With a single module the listing has no Totals line.
    EXPECT_EQ(ts::run(symlist::run, {"one.lib"}).out,
              "one.lib(a       ): code: 0 data: 0 udata: 0  total: 0 (0x0)\n"
              "  0000 Pg _a      \n");
}

TEST(Symlist, WhereTheWalkEnds) {
    ts::scratch_dir dir;
    ts::write_text("notes.txt", "not an object file, but long enough for a header\n");
    ts::write_text("empty.o", "");
    write_fixture("junk.o", "module a\ncode_size 2\nTHEEND\nappend 12 34 56 78\n");
    // A module of length 0 would name itself as the next member: the walk ends after it.
    write_fixture("zero.o", "module z\noverride module_len 0\nTHEEND\nmodule b\nTHEEND\n");
    // The symbol listing ends at the last whole record.
    write_fixture("cut.o", "module c\nnamed pg 0 1 first\nnamed pg 0 2 second\nTHEEND\n"
                           "truncate 54\n");
    // The status stays 0 even though three of the five files cannot be listed, and the missing
    // file's error number is printed as err=2. The bytes appended to junk.o add no second listing,
    // module b after zero.o's zero-length module is never listed, and the totals count only
    // junk.o's 2 code bytes.
    ts::run_result r =
        ts::run(symlist::run, {"-s", "notes.txt", "empty.o", "missing.o", "junk.o", "zero.o"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "notes.txt: is not an object file.\n"
                     "empty.o: is not an object file.\n"
                     "Cannot open: missing.o, err=2\n"
                     "junk.o(a       ): code: 2 data: 0 udata: 0  total: 2 (0x2)\n"
                     "zero.o(z       ): code: 0 data: 0 udata: 0  total: 0 (0x0)\n"
                     "Totals Code: 2 Data: 0 Udata: 0  total: 2 (0x2)\n");
    EXPECT_EQ(ts::run(symlist::run, {"cut.o"}).out,
              "cut.o(c       ): code: 0 data: 0 udata: 0  total: 0 (0x0)\n"
              "  0001 pg first   \n");
}

TEST(Symlist, PatternsNameEntriesAsStored) {
    ts::scratch_dir dir;
    std::filesystem::create_directory("sub");
    write_fixture("sub/Main.o", MAIN);
    write_fixture("sub/u.o", UTIL);
    ts::write_text("sub/read.me", "");
    // Each pattern is matched on its own, so a file matching two patterns is listed twice: u.o
    // appears for both *.o and ?.o, while *.x matches nothing and adds no line. Totals: code 65536
    // + 24 + 24 = 65584, data 8, udata 6, total 65598 (0x1003e).
    ts::run_result r = ts::run(symlist::run, {"-s", "sub/*.o", "sub/?.o", "sub/*.x"});
    EXPECT_EQ(r.out, "sub/Main.o(main    ): code: 65536 data: 0 udata: 6  total: 65542 (0x10006)\n"
                     "sub/u.o(util    ): code: 24 data: 4 udata: 0  total: 28 (0x1c)\n"
                     "sub/u.o(util    ): code: 24 data: 4 udata: 0  total: 28 (0x1c)\n"
                     "Totals Code: 65584 Data: 8 Udata: 6  total: 65598 (0x1003e)\n");

    // Only * and ? are wildcards: brackets in a pattern stand for themselves.
    std::filesystem::create_directory("br");
    write_fixture("br/[u].o", UTIL);
    write_fixture("br/u.o", UTIL);
    EXPECT_EQ(ts::run(symlist::run, {"-s", "br/[u]*"}).out,
              "br/[u].o(util    ): code: 24 data: 4 udata: 0  total: 28 (0x1c)\n");
}

TEST(Symlist, Usage) {
    // With no arguments the usage goes to standard output, not standard error, with status 4.
    ts::run_result r = ts::run(symlist::run, {});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "usage: symlist [-s -o -l] objfile ...\n");
    EXPECT_EQ(r.err, "");
}

TEST(Symlist, TheProgramItself) {
    ts::scratch_dir dir;
    write_fixture("util.o", UTIL);
    write_fixture("main.o", MAIN);
    std::string out;
    // Runs the built binary through the shell in the scratch folder. Its output must match the
    // in-process run byte for byte, and with no arguments it also exits with 4, its usage text
    // sent to /dev/null.
    EXPECT_EQ(ts::run_command(ts::program_path("symlist") + " util.o main.o", &out), 0);
    EXPECT_EQ(out, std::string(UTIL_LISTING) + MAIN_LISTING + TOTALS_OF_BOTH);
    EXPECT_EQ(ts::run_command(ts::program_path("symlist") + " >/dev/null"), 4);
}

} // namespace
