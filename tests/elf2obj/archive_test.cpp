// Archives of GNU as objects become libraries: every member converted, the modules in the
// order topo gives for the same objects, readable by the librarian, the symbol lister and the
// linker; a bad member or two members with one module name leave no library behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "tests/elf2obj/convert_helpers.h"

namespace ts = testing_support;
using namespace elf2obj_test;

namespace {

struct member {
    const char* name; // assembled as NAME.s into NAME.o
    const char* source;
};

// a uses b, b uses c's code and data; longmember is used by nobody. In archive order a
// library search in one pass would miss c, which only b (after it) needs.
const member LIBRARY[] = {
    {"c", "\t.globl\tc_fn\nc_fn:\tmove.l\tc_data,%d0\n\trts\n"
          "\t.data\n\t.globl\tc_data\nc_data:\t.long\t7\n"},
    {"longmember", "\t.globl\tspare\nspare:\trts\n"},
    {"a", "\t.globl\ta_fn\na_fn:\tjsr\tb_fn\n\trts\n"},
    {"b", "\t.globl\tb_fn\nb_fn:\tjsr\tc_fn\n\trts\n"},
};

// Assembles the members and puts them into ARCHIVE in the order given; false after a test
// failure.
bool make_archive(const std::string& archive, const std::vector<member>& members) {
    if (!have_tools({"m68k-linux-gnu-ar"})) return false;
    std::string objects;
    for (const member& m : members) {
        if (!assemble(m.name, m.source)) return false;
        objects += " " + std::string(m.name) + ".o";
    }
    std::string out;
    int status = ts::run_command("m68k-linux-gnu-ar rc " + archive + objects + " 2>&1", &out);
    EXPECT_EQ(status, 0) << out;
    return status == 0;
}

// A built program's standard output, with the check that it succeeded.
std::string run_program(const std::string& program, const std::string& args) {
    std::string out;
    EXPECT_EQ(ts::run_command("'" + ts::program_path(program) + "' " + args + " 2>/dev/null", &out),
              0)
        << program << " " << args;
    return out;
}

// The words of `text`, one per entry.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string w; in >> w;)
        list.push_back(w);
    return list;
}

TEST(Archive, BecomesALibraryInTheOrderTopoGives) {
    ts::scratch_dir dir;
    ASSERT_TRUE(make_archive("libfoo.a", {std::begin(LIBRARY), std::end(LIBRARY)}));
    ts::run_result r = convert({"libfoo.a"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(ts::exists("foo.lib"));
    for (const std::string& f : ts::list_dir("."))
        EXPECT_NE(f.rfind("foo.lib.", 0), 0u) << "left behind: " << f;

    // The same objects converted one by one and ordered by topo, in archive order.
    std::string list;
    for (const member& m : LIBRARY) {
        ASSERT_EQ(convert({std::string(m.name) + ".o"}).status, 0);
        list += std::string(m.name) + ".r\n";
    }
    ts::write_text("list", list);
    std::vector<std::string> expected;
    for (std::string file : words(run_program("topo", "list")))
        expected.push_back(file.substr(0, file.size() - 2).substr(0, 8));
    ASSERT_EQ(expected, (std::vector<std::string>{"longmemb", "a", "b", "c"}));

    // The librarian's table of contents: "**DIR**" and the module names in library order.
    std::vector<std::string> contents = words(run_program("shelf", "-t foo.lib"));
    auto dir_mark = std::find(contents.begin(), contents.end(), "**DIR**");
    ASSERT_NE(dir_mark, contents.end());
    EXPECT_EQ(std::vector<std::string>(dir_mark + 1, contents.end()), expected);

    std::string symbols = run_program("symlist", "foo.lib");
    for (const char* s : {"foo.lib(longmemb)", "Pg spare", "Un c_fn", "Dt c_data"})
        EXPECT_NE(symbols.find(s), std::string::npos) << s << " in\n" << symbols;
}

TEST(Archive, LibraryNamedByDashOLinksWithDashL) {
    ts::scratch_dir dir;
    ASSERT_TRUE(make_archive("libfoo.a", {std::begin(LIBRARY), std::end(LIBRARY)}));
    ASSERT_TRUE(assemble("start", "\t.globl\t_start\n_start:\tjsr\ta_fn\n\trts\n"));
    ASSERT_EQ(convert({"-o", "bar.lib", "libfoo.a"}).status, 0);
    ASSERT_EQ(convert({"start.o"}).status, 0);
    run_program("romlink", "-t +c 100000 -o prog start.r -lbar");
    std::string listing = ts::read_text("prog.sym");
    for (const char* s : {"a_fn", "b_fn", "c_fn", "c_data"})
        EXPECT_NE(listing.find(s), std::string::npos) << s << " in\n" << listing;
    EXPECT_EQ(listing.find("spare"), std::string::npos) << "an unused module was linked";
}

// Members that call each other cannot all follow their users: the library is written in the
// order topo gives, with a warning naming the members of the cycle.
TEST(Archive, WarnsOfMembersThatReferToOneAnother) {
    ts::scratch_dir dir;
    ASSERT_TRUE(make_archive("libcyc.a", {{"ping", "\t.globl\tping\nping:\tjsr\tpong\n\trts\n"},
                                          {"pong", "\t.globl\tpong\npong:\tjsr\tping\n\trts\n"},
                                          {"solo", "\t.globl\tsolo\nsolo:\trts\n"}}));
    ts::run_result r = convert({"libcyc.a"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "libcyc.a: warning: members ping.o, pong.o refer to one another in a cycle; "
                     "a single pass over the library may miss one of them (name the library "
                     "twice when linking)\n");
    EXPECT_TRUE(ts::exists("cyc.lib"));
}

// A member whose one global definition is weak is a default already: the linker takes it only
// while nothing else defines the symbol.
TEST(Archive, AWeakDefinitionAloneInItsMemberIsADefault) {
    ts::scratch_dir dir;
    ASSERT_TRUE(
        make_archive("libdef.a", {{"irq", "\t.weak\tirq\nirq:\tmoveq\t#1,%d0\n\trts\n"},
                                  {"tick", "\t.weak\ttick\ntick:\tmoveq\t#3,%d0\n\trts\n"}}));
    ASSERT_TRUE(assemble("app", "\t.globl\t_start, irq\n_start:\tjsr\ttick\n\tjsr\tirq\n"
                                "irq:\tmoveq\t#2,%d0\n\trts\n"));
    ts::run_result r = convert({"libdef.a", "app.o"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    run_program("romlink", "-t +c 100000 -o prog app.r -ldef");
    std::string listing = ts::read_text("prog.sym");
    // The application's irq right after its two calls, then the default tick from the library;
    // the default irq is not linked.
    EXPECT_NE(listing.find("\t0010000c irq\n\t00100010 tick\n\t00100014 __H0_end"),
              std::string::npos)
        << listing;
}

TEST(Archive, RefusalsLeaveNoLibrary) {
    const member GOOD = {"good", "\t.globl\tg\ng:\trts\n"};
    struct refusal {
        std::vector<member> members;
        std::vector<std::string> args;
        const char* err;
    } const CASES[] = {
        {{GOOD, {"longname1", "\t.globl\tx\nx:\trts\n"}, {"longname2", "\t.globl\ty\ny:\trts\n"}},
         {"libx.a"},
         "libx.a: members longname1.o and longname2.o both have the module name 'longname'\n"},
        {{GOOD, {"bad", "\t.weak\tw\nw:\trts\n"}},
         {"--weak=error", "libx.a"},
         nullptr}, // the member's own refusal, named libx.a(bad.o)
        {{GOOD, {"bad", "\t.weak\tw\n\t.globl\tg2\nw:\trts\ng2:\trts\n"}},
         {"libx.a"},
         nullptr}, // a weak definition beside another: taking the member for g2 brings w
        {{GOOD},
         {"-n", "one", "libx.a"},
         "libx.a: -n names one module: an archive's modules are named by its members\n"},
        {{GOOD},
         {"--entry", "g", "libx.a"},
         "libx.a: --entry marks one module's start: not for a library\n"},
        {{GOOD}, {"-o", "libx.a", "libx.a"}, "libx.a: the output libx.a would replace an input\n"},
    };
    for (const refusal& c : CASES) {
        SCOPED_TRACE(c.args.front());
        ts::scratch_dir dir;
        ASSERT_TRUE(make_archive("libx.a", c.members));
        ts::folder before = ts::snapshot();
        ts::run_result r = convert(c.args);
        EXPECT_EQ(r.status, 1);
        if (c.err)
            EXPECT_EQ(r.err, c.err);
        else
            EXPECT_EQ(r.err.rfind("libx.a(bad.o): ", 0), 0u) << r.err;
        EXPECT_TRUE(ts::snapshot() == before) << "the folder changed; " << r.err;
    }
}

// The library is written whole under a temporary name: a failed write leaves the old one.
TEST(Archive, AFailedWriteLeavesTheOldLibraryAndNoTemporaryFile) {
    ts::scratch_dir dir;
    ASSERT_TRUE(make_archive("libfoo.a", {std::begin(LIBRARY), std::end(LIBRARY)}));
    ts::write_text("foo.lib", "old library");
    const ts::folder before = ts::snapshot();
    for (host::faults::op kind : {host::faults::op::create, host::faults::op::write,
                                  host::faults::op::close, host::faults::op::rename}) {
        host::faults::arm(kind, 1);
        ts::run_result r = convert({"libfoo.a"});
        host::faults::disarm();
        EXPECT_EQ(r.status, 1) << ts::fault_name(kind);
        EXPECT_EQ(r.err.rfind("libfoo.a: foo.lib: cannot write: ", 0), 0u)
            << ts::fault_name(kind) << ": " << r.err;
        EXPECT_TRUE(ts::snapshot() == before) << ts::fault_name(kind);
    }
}

// The member header of an ar archive: name, date, owner, group, mode, size.
std::string member_header(const std::string& name, size_t size) {
    char h[61];
    snprintf(h, sizeof h, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "0", "0", "0", "644",
             size);
    return h;
}

// BSD ar keeps each member's name in front of its bytes ("#1/8" in the header): read as
// GNU's members are. A thin archive holds only the names of its members' files.
TEST(Archive, BsdArchivesAreReadAndThinOnesRefused) {
    ts::scratch_dir dir;
    ASSERT_TRUE(make_archive("libgnu.a", {std::begin(LIBRARY), std::end(LIBRARY)}));
    std::string bsd = "!<arch>\n";
    for (const member& m : LIBRARY) {
        ts::bytes object = ts::read_file(std::string(m.name) + ".o");
        std::string name = std::string(m.name) + ".o";
        name.resize((name.size() + 4) / 4 * 4, '\0'); // padded with NULs, as BSD ar does
        bsd += member_header("#1/" + std::to_string(name.size()), name.size() + object.size());
        bsd += name + std::string(object.begin(), object.end());
        if (bsd.size() % 2) bsd += '\n';
    }
    ts::write_text("libbsd.a", bsd);
    ts::run_result r = convert({"libbsd.a", "libgnu.a"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run_program("shelf", "-t bsd.lib"), run_program("shelf", "-t gnu.lib"));

    ASSERT_EQ(ts::run_command("m68k-linux-gnu-ar rcT libthin.a a.o b.o"), 0);
    ts::folder before = ts::snapshot();
    r = convert({"libthin.a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "libthin.a: a thin archive: its members are not inside it; make a normal "
                     "archive with ar (without T or --thin)\n");
    EXPECT_EQ(ts::snapshot(), before);
}

TEST(Archive, RefusesAnArchiveThatIsCutShortOrDamaged) {
    ts::scratch_dir dir;
    ASSERT_TRUE(make_archive("libx.a", {std::begin(LIBRARY), std::end(LIBRARY)}));
    ts::bytes whole = ts::read_file("libx.a");
    const struct {
        size_t keep;      // bytes of the archive kept
        const char* tail; // then appended
        const char* err;
    } CASES[] = {
        {whole.size() - 10, "", "cut short (the archive ends inside it)\n"},
        {whole.size(), "garbage\n", "not a readable member header\n"},
        {8, "", "the archive holds no objects\n"},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.err);
        ts::bytes damaged(whole.begin(), whole.begin() + c.keep);
        damaged.insert(damaged.end(), c.tail, c.tail + std::strlen(c.tail));
        ts::write_file("liby.a", damaged);
        ts::folder before = ts::snapshot();
        ts::run_result r = convert({"liby.a"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("liby.a: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_TRUE(ts::snapshot() == before) << "the folder changed";
    }
}

} // namespace
