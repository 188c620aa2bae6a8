// topo on real module files built from descriptions: the order, the cycle report, the reading
// failures, and the infile/outfile rules.
#include <gtest/gtest.h>

#include <map>

#include "order/topo.h"
#include "tests/support/test_support.h"
#include "tools/mkobj/fixture.h"

namespace ts = testing_support;

namespace {

// Every run writes this line to the error output before anything else, so each expected error text
// below is this banner followed by the case's own lines.
const std::string BANNER = "topo 3.6a 1-30-88\n";

// Modules that define and refer to symbols: "d:NAME" defines NAME in the code, "r:NAME"
// refers to it.
std::string module_text(const std::string& name, const std::vector<std::string>& symbols) {
    // The module name is a single letter taken from the file name by write_modules, so "c.o.$$$"
    // becomes module "c".
    std::string text = "module " + name + "\n";
    for (const std::string& s : symbols) {
        // Drops the two-character prefix: "d:_fa" gives "_fa".
        std::string sym = s.substr(2);
        // Any prefix other than 'd' is written as a global reference, so "r:" and a mistyped
        // letter both refer.
        text += (s[0] == 'd' ? "named pg global 0 " : "named un global 0 ") + sym + "\n";
    }
    return text + "THEEND\n";
}

// Keyed by file name; the map iterates in name order, which does not matter because the list file,
// not the write order, gives the input order.
void write_modules(const std::map<std::string, std::vector<std::string>>& modules) {
    for (const auto& [file, symbols] : modules)
        ts::write_file(file, fixture::build_or_throw(module_text(file.substr(0, 1), symbols)));
}

// One run of topo: out is the expected standard output and err the error output after BANNER;
// status is expected to be 0 for every case.
struct order_case {
    const char* what;
    std::map<std::string, std::vector<std::string>> modules;
    std::string list;
    std::string out;
    std::string err; // after the banner
};

TEST(Topo, WritesTheOrder) {
    // Each expected order puts a module after every module that refers to it, while modules with
    // no edge between them keep the list's order.
    const order_case cases[] = {
        {"a referrer comes before the module it uses",
         {{"a.o", {"d:_fa"}}, {"b.o", {"r:_fa"}}},
         "a.o b.o\n",
         "b.o\na.o\n",
         ""},
        {"unrelated modules keep the input order",
         {{"a.o", {"d:_x"}}, {"b.o", {"d:_y"}}, {"c.o", {}}},
         "c.o\tb.o\na.o\n",
         "c.o\nb.o\na.o\n",
         ""},
        {"a module using only its own symbols has no referrer",
         {{"a.o", {"d:_x", "r:_x"}}, {"b.o", {"d:_y"}}},
         "a.o b.o",
         "a.o\nb.o\n",
         ""},
        {"a name given twice is one module",
         {{"a.o", {"d:_x"}}, {"b.o", {"r:_x"}}},
         "a.o b.o a.o\n",
         "b.o\na.o\n",
         ""},
        {"a chain comes out from its far end",
         {{"a.o", {"d:_a"}}, {"b.o", {"d:_b", "r:_a"}}, {"c.o", {"r:_b"}}},
         "a.o b.o c.o\n",
         "c.o\nb.o\na.o\n",
         ""},
        // Both c.o and d.o define _x. The list holds d.o's note first (the last read is at
        // the front) and the sort keeps equal names in place, so d.o receives the reference.
        {"of two definitions of a name the first in sorted order gets the references",
         {{"c.o", {"d:_x"}}, {"d.o", {"d:_x"}}, {"e.o", {"r:_x"}}},
         "c.o d.o e.o\n",
         "c.o\ne.o\nd.o\n",
         ""},
        {"a cycle is reported on the error output and its first member forced out",
         {{"a.o", {"d:_a", "r:_b"}}, {"b.o", {"d:_b", "r:_a"}}},
         "a.o b.o\n",
         "a.o\nb.o\n",
         "cycle found...a.o\nb.o\nforcing \"a.o\" out\n"},
        {"the cycle walk starts at the first waiting module and follows first referrers",
         {{"a.o", {"d:_a"}},
          {"b.o", {"d:_b", "r:_a", "r:_c"}},
          {"c.o", {"d:_c", "r:_b"}},
          {"d.o", {"r:_a"}}},
         "a.o b.o c.o d.o\n",
         "d.o\nb.o\na.o\nc.o\n",
         "cycle found...b.o\nc.o\nforcing \"b.o\" out\n"},
        {"carriage returns are dropped and Ctrl-Z ends the list",
         {{"a.o", {"d:_fa"}}, {"b.o", {"r:_fa"}}, {"c.o", {}}},
         "a.o\r\nb.o\r\n\x1a"
         "c.o\n",
         "b.o\na.o\n",
         ""},
    };
    // A fresh scratch directory per case keeps one case's modules from being read by the next.
    for (const order_case& c : cases) {
        ts::scratch_dir dir;
        write_modules(c.modules);
        ts::write_text("list", c.list);
        // Only the infile is named, so the order goes to the standard output.
        ts::run_result r = ts::run(order::run, {"list"});
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, BANNER + c.err) << c.what;
    }
}

// Only global code and data definitions and global references count; the kind is cut to its
// low 3 bits first, so kind 10 defines and kind 15 refers.
TEST(Topo, KeepsOnlyGlobalDefinitionsAndReferences) {
    ts::scratch_dir dir;
    ts::write_file("a.o", fixture::build_or_throw(R"(module a
named 10 global 0 _gr
named dt global|high|code|data 0x12345 _dat code=1 data=2
named ab global 0 _abs
named pg 0 0 _local
THEEND
)"));
    ts::write_file("b.o", fixture::build_or_throw(R"(module b
named 15 global 0 _gr
named bs global 0 _abs
THEEND
)"));
    ts::write_file("c.o", fixture::build_or_throw(R"(module c
named un global 0 _abs
named un 0 0 _local
named un global|high 0x10000 _dat
THEEND
)"));
    // a.o is first in the list but comes out last because b.o's kind-15 _gr reaches its kind-10
    // definition; the non-global _local notes make no edge.
    ts::write_text("list", "a.o c.o b.o");
    ts::run_result r = ts::run(order::run, {"list"});
    EXPECT_EQ(r.out, "c.o\nb.o\na.o\n");
}

TEST(Topo, ReadingFailuresEndTheRun) {
    // A valid module defining _x, written as a.o before every failure case so the run has read one
    // good file when it reaches bad.o.
    const std::string small = module_text("a", {"d:_x"});
    struct failure_case {
        const char* what;
        std::string fixture; // empty: the file is not written
        std::string err;
    } cases[] = {
        {"missing file", "", "Error opening bad.o\n"},
        {"short header", "module a\ntruncate 20\n", "Error reading bad.o\n"},
        {"large code model", "module a\nmagic large\nTHEEND\n",
         "File not in proper format bad.o\n"},
        {"third kind", "module a\nmagic third\nTHEEND\n", "File not in proper format bad.o\n"},
        {"library", "library\nblock\n", "File not in proper format bad.o\n"},
        {"symbol table cut short", "module a\nnamed pg global 0 _long_name\nTHEEND\ntruncate 42\n",
         "Error reading symbol table in file bad.o\n"},
        {"name cut by the end of the file",
         "module a\nnamed pg global 0 _long_name\nTHEEND\ntruncate 48\n",
         "Error reading symbol table in file bad.o\n"},
    };
    for (const failure_case& c : cases) {
        ts::scratch_dir dir;
        ts::write_file("a.o", fixture::build_or_throw(small));
        if (!c.fixture.empty()) ts::write_file("bad.o", fixture::build_or_throw(c.fixture));
        // a.o is named again after bad.o, so a run that went on past the failure would read it a
        // second time.
        ts::write_text("list", "a.o bad.o a.o\n");
        // An existing outfile with known text shows that a failed read leaves the output unwritten
        // rather than emptied.
        ts::write_text("out", "old\n");
        ts::run_result r = ts::run(order::run, {"list", "out"});
        // A reading failure gives status 1 and puts nothing on the standard output.
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, BANNER + c.err) << c.what;
        EXPECT_EQ(ts::read_text("out"), "old\n") << c.what; // never touched
    }
}

TEST(Topo, VerboseProgress) {
    ts::scratch_dir dir;
    write_modules({{"a.o", {"d:_fa"}}, {"b.o", {"r:_fa"}}});
    ts::write_text("list", "a.o b.o\n");
    // The upper-case -V also turns on progress; each phase name goes to the error output, and each
    // file read is listed tab-indented under "reading...".
    ts::run_result r = ts::run(order::run, {"-V", "list"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "b.o\na.o\n");
    EXPECT_EQ(r.err, BANNER + "reading...\n\ta.o\n\tb.o\nsorting...\njoining...\ndumping...\n");
}

TEST(Topo, CommandLine) {
    ts::scratch_dir dir;
    write_modules({{"a.o", {"d:_fa"}}, {"b.o", {"r:_fa"}}});
    ts::write_text("list", "a.o b.o\n");

    // Four words with -v is one too many: usage on the error output, status 1, and no outfile
    // created.
    ts::run_result r = ts::run(order::run, {"-v", "list", "out", "extra"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "usage: topo [-v] [infile [outfile]]\n");
    EXPECT_FALSE(ts::exists("out"));

    // A word after outfile is ignored; -v counts only as the first word.
    r = ts::run(order::run, {"list", "out", "extra"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ts::read_text("out"), "b.o\na.o\n");

    // Here "-v" is the second word, so it is taken as the outfile name and a file called "-v"
    // receives the order; only the banner reaches the error output.
    r = ts::run(order::run, {"list", "-v"});
    EXPECT_EQ(r.err, BANNER);
    EXPECT_EQ(ts::read_text("-v"), "b.o\na.o\n");

    // A list file that cannot be opened ends the run with status 1.
    r = ts::run(order::run, {"nolist"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, BANNER + "Error opening nolist\n");
}

TEST(Topo, OutfileMayBeTheInfile) {
    ts::scratch_dir dir;
    // a.o and b.o refer to each other and c.o refers to b.o, so c.o comes first and the forced
    // cycle follows as a.o, b.o.
    write_modules({{"a.o", {"d:_a", "r:_b"}}, {"b.o", {"d:_b", "r:_a"}}, {"c.o", {"r:_b"}}});
    ts::write_text("list", "a.o b.o c.o\n");
    ts::run_result r = ts::run(order::run, {"list", "list"});
    EXPECT_EQ(r.status, 0);
    // The written order names each file once, so it is a list file again.
    EXPECT_EQ(ts::read_text("list"), "c.o\na.o\nb.o\n");
    // Writing back onto the list leaves no extra file in the directory.
    EXPECT_EQ(ts::list_dir(dir.path()), (std::vector<std::string>{"a.o", "b.o", "c.o", "list"}));

    // An outfile whose directory does not exist cannot be created and gives status 1.
    r = ts::run(order::run, {"list", "nodir/out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, BANNER + "Error creating nodir/out\n");
}

TEST(Topo, OutfileNeverReplacesAModuleFile) {
    ts::scratch_dir dir;
    // c.o.$$$ is a module file; the loop below shows that naming "c.o" as the outfile is refused
    // as well.
    write_modules({{"a.o", {"d:_a"}}, {"b.o", {"r:_a"}}, {"c.o.$$$", {"r:_a"}}});
    ts::write_text("list", "a.o b.o c.o.$$$\n");
    // A snapshot of every file proves a refused run changes nothing, "./b.o" included.
    const auto before = ts::snapshot();
    for (const char* out : {"a.o", "./b.o", "c.o"}) {
        ts::run_result r = ts::run(order::run, {"list", out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_EQ(r.err, BANNER + "Output file would replace a module file: " + out + "\n");
        EXPECT_EQ(ts::snapshot(), before) << out;
    }
}

// The program itself, reading its list from the standard input.
TEST(Topo, ProgramReadsTheStandardInput) {
    ts::scratch_dir dir;
    write_modules({{"a.o", {"d:_fa"}}, {"b.o", {"r:_fa"}}});
    std::string out;
    // The built program runs through the shell with no infile, so the list comes from the standard
    // input without a trailing newline; its error output is discarded, banner included.
    int status =
        ts::run_command("printf 'a.o b.o' | " + ts::program_path("topo") + " 2>/dev/null", &out);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "b.o\na.o\n");
}

} // namespace
