// The librarian's command line: help, banner, option letters and their messages, module file
// names, list files and the table-listing runs.
#include <gtest/gtest.h>

#include "lib/shelf_files.h"
#include "tests/lib/shelf_fixtures.h"

using namespace shelf_test;
using testing_support::read_file;
using testing_support::scratch_dir;
using testing_support::write_text;

namespace {

const std::string HELP = std::string(BANNER) +
                         "shelf provides the following functions:\n"
                         "append/insert:          -<a/i>[+] [target] module...\n"
                         "move module:            -m<a/b>[+] [target] module...\n"
                         "replace target:         -r target module...\n"
                         "delete target(s):       -d target...\n"
                         "ensure uniqueness:      -u\n"
                         "extract modules:        -x [module...]\n"
                         "table listing:          -t\n"
                         "specify obj extension:  -e\n"
                         "\nUsage: shelf libraryname -[key][position] [target] [module...]\n"
                         "\tSee also: topo\n";

class ShelfCli : public ::testing::Test {
  protected:
    void SetUp() override {
        make_modules({"m1", "m2", "m3", "m4"});
        ASSERT_EQ(shelf({"lib", "-s", "m1", "m2", "m3"}).status, 0);
        library = read_file("lib.lib");
    }
    scratch_dir dir;
    bytes library;
};

struct failing_case {
    std::vector<std::string> args;
    std::string out; // after the banner
};

} // namespace

TEST_F(ShelfCli, HelpEndsTheRunWithStatus1) {
    for (auto args : std::vector<std::vector<std::string>>{{}, {"lib", "-s", "-h"}, {"-H"}}) {
        run_result r = shelf(args);
        EXPECT_EQ(r.out, HELP);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.status, 1);
    }
    run_result r = shelf({"lib", "-vz"});
    EXPECT_EQ(r.err, "unknown option: z\n");
    EXPECT_EQ(r.out, HELP);
    EXPECT_EQ(r.status, 1);
}

TEST_F(ShelfCli, FailuresPrintTheirMessageAndLeaveTheLibrary) {
    // One character beyond the longest path name the host takes, with the extension added.
    const std::string long_name(4093, 'x');
    const std::string long_module(4094, 'y');
    const std::vector<failing_case> cases = {
        {{"lib", "-a"}, "Bad target for operation\n"},
        {{"lib", "-i"}, "Bad target for operation\n"},
        {{"lib", "-b", "-v"}, "Bad target for operation\n"},
        {{"lib", "-mx", "m1"}, "Bad position option for move: x\n"},
        {{"lib", "-m"}, "Bad position option for move: \n"},
        {{"lib", "-r"}, "No module to replace.\n"},
        // A replaced module needs a module file to take its place; -x takes the words as
        // names to extract.
        {{"lib", "-r", "m2"}, "No module to put in place of 'm2'\n"},
        {{"lib", "-x", "-r", "m2", "m4"}, "No module to put in place of 'm2'\n"},
        {{"lib", "-f", "nosuch.lst"}, "Can't open -F file: nosuch.lst\n"},
        {{"lib", "-a+", "m4", "-v"}, "Inappropriate option: v\n"},
        {{"lib", "-a+", "nosuch"}, "Cannot open input: nosuch.o\n"},
        {{"nolib", "-a+", "m4"}, "Cannot open library: nolib.lib!\n"},
        {{"nolib", "-t"}, "Cannot open library: nolib.lib!\n"},
        {{"nolib", "-x"}, "Cannot open library: nolib.lib!\n"},
        {{"lib", "-v"}, "No input for new library\n"},
        {{"lib", "-d"}, "No list on input\n"},
        {{"lib", "-mb", "m1"}, "No list on input\n"},
        {{"lib", "-t", "-e"}, "Option -e needs a name after it\n"},
        {{"lib", "-tO"}, "Option -O needs a name after it\n"},
        {{"lib", "-a+", "-f"}, "Option -f needs a name after it\n"},
        {{long_name, "m4"}, "Name too long: " + long_name + ".lib\n"},
        {{"lib", "-a+", long_module}, "Name too long: " + long_module + ".o\n"},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
        run_result r = shelf(c.args);
        EXPECT_EQ(r.out, BANNER + c.out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file("lib.lib"), library);
        EXPECT_FALSE(testing_support::exists("lib.$$$"));
    }
    // -s keeps the banner away from the messages too.
    EXPECT_EQ(shelf({"lib", "-s"}).out, "No input for new library\n");
}

TEST_F(ShelfCli, ModuleWordsNameFiles) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"x"}, "x.o"},
        {{"x.r"}, "x.r"},
        {{"dir.d/x"}, "dir.d/x.o"},
        {{"dir.d\\x"}, "dir.d\\x.o"},
        {{"-e", ".r", "x"}, "x.r"},
        {{"-e", "-q", "x"}, "x-q"},
    };
    for (const auto& [words, path] : cases) {
        std::vector<std::string> args = {"new", "-s"};
        args.insert(args.end(), words.begin(), words.end());
        EXPECT_EQ(shelf(args).out, "Cannot open input: " + path + "\n");
    }
}

TEST_F(ShelfCli, RepeatedOperationIsIgnoredWithItsTarget) {
    run_result r = shelf({"lib", "-s", "-a", "m1", "-i", "m2", "-u", "m4"});
    EXPECT_EQ(r.err, "warning: duplicate operation, 'i', ignored\n"
                     "warning: duplicate operation, 'u', ignored\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(listing("lib"), row({"**DIR**", "m1", "m4", "m2", "m3"}));
    // Letters are read in either case, several to a word.
    EXPECT_EQ(shelf({"lib", "-sTA+", "m1"}).out, row({"**DIR**", "m1", "m4", "m2", "m3", "m1"}));
}

TEST_F(ShelfCli, TableListingRuns) {
    // Only a listing: nothing is written.
    run_result r = shelf({"lib", "-t"});
    EXPECT_EQ(r.out, std::string(BANNER) + row({"**DIR**", "m1", "m2", "m3"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(testing_support::list_dir("."),
              (std::vector<std::string>{"lib.lib", "m1.o", "m2.o", "m3.o", "m4.o"}));
    // With module files, a new library is made first.
    EXPECT_EQ(shelf({"-s", "-t", "m4", "m1"}).out, row({"**DIR**", "m4", "m1"}));
    EXPECT_EQ(shelf({"-t", "-s"}).out, row({"**DIR**", "m4", "m1"})); // shelf.out
    EXPECT_EQ(shelf({"x", "-s", "-o", "lib", "-t"}).out, row({"**DIR**", "m1", "m2", "m3"}));
}

TEST_F(ShelfCli, ListingNamesSixToALineAndStopsAtABadMember) {
    make_modules({"m5", "m6"});
    ASSERT_EQ(shelf({"lib", "-s", "-a+", "m4", "m5", "m6"}).status, 0);
    EXPECT_EQ(listing("lib"), row({"**DIR**", "m1", "m2", "m3", "m4", "m5"}) + row({"m6"}));
    std::string garbage = "append";
    for (int k = 0; k < 40; ++k)
        garbage += " 55";
    make("bad.lib", "library\nblock\nmodule m1\nTHEEND\n" + garbage + "\n");
    EXPECT_EQ(listing("bad"), "**DIR**     m1          \nbad header @828\n\n");
}

TEST_F(ShelfCli, ListFilesGiveWords) {
    // Words spread over lines and white space; blank lines, carriage returns and the
    // listing's own "**DIR**" are passed over.
    write_text("a.lst", "  m3\n\n\tm4   \r\n**DIR**\n");
    EXPECT_EQ(shelf({"new", "-s", "-t", "-f", "a.lst"}).out, row({"**DIR**", "m3", "m4"}));
    EXPECT_EQ(shelf({"new", "-st", "m1", "-F", "a.lst", "m2"}).out,
              row({"**DIR**", "m1", "m3", "m4", "m2"}));
    // A long line is read in pieces of 254 characters: a word across the cut is two words.
    write_text("long.lst", std::string(252, ' ') + "m3m4\n");
    EXPECT_EQ(shelf({"new", "-st", "-f", "long.lst"}).out, row({"**DIR**", "m3", "m4"}));
    // A list file opened from a list file replaces it.
    write_text("outer.lst", "m1 -f inner.lst m2\nm3\n");
    write_text("inner.lst", "m4\n");
    run_result r = shelf({"new", "-stv", "-f", "outer.lst"});
    EXPECT_EQ(r.out, "Reading -F file: outer.lst\nReading file 'm1.o'\nCopying module 'm1'\n"
                     "Reading -F file: inner.lst\nReading file 'm4.o'\nCopying module 'm4'\n" +
                         row({"**DIR**", "m1", "m4"}));
    // Option words may come from a list file too.
    write_text("opts.lst", "-s -t\n-d m2\n");
    EXPECT_EQ(shelf({"lib", "-f", "opts.lst"}).out, row({"**DIR**", "m1", "m3"}));
}

TEST(ShelfNames, TemporaryNameReplacesTheLastExtension) {
    using lib::shelf::make_temp_name;
    EXPECT_EQ(make_temp_name("mylib.lib"), "mylib.$$$");
    EXPECT_EQ(make_temp_name("a.b.lib"), "a.b.$$$");
    EXPECT_EQ(make_temp_name("shelf.out"), "shelf.$$$");
    EXPECT_EQ(make_temp_name("noext"), "noext.$$$");
}

// Dots that begin a path component are no extension's; the temporary file lies beside the
// library.
TEST(ShelfNames, DotsThatBeginAPathComponent) {
    const struct {
        const char* given;
        const char* library;
        const char* temp;
    } cases[] = {
        {"./rt", "./rt.lib", "./rt.$$$"},
        {"../rt", "../rt.lib", "../rt.$$$"},
        {".build/rt", ".build/rt.lib", ".build/rt.$$$"},
        {"../d/rt.x", "../d/rt.x", "../d/rt.$$$"},
        {"x.d/rt", "x.d/rt", "x.d/rt.$$$"},
        {"d/.rt", "d/.rt.lib", "d/.rt.$$$"},
    };
    for (const auto& c : cases) {
        const std::string library = lib::shelf::library_file_name(c.given);
        EXPECT_EQ(library, c.library) << c.given;
        EXPECT_EQ(lib::shelf::make_temp_name(library), c.temp) << c.given;
    }
}

TEST_F(ShelfCli, LibraryNamedThroughItsFolder) {
    ASSERT_EQ(testing_support::run_command("mkdir sub"), 0);
    ASSERT_EQ(shelf({"./rt", "-s", "m1"}).status, 0);
    ASSERT_EQ(shelf({"sub/../rt", "-s", "-a+", "m2"}).status, 0);
    EXPECT_EQ(listing("rt"), row({"**DIR**", "m1", "m2"}));
    EXPECT_FALSE(testing_support::exists(".$$$"));
}

TEST(ShelfProgram, BuiltProgramRunsTheSameLogic) {
    scratch_dir dir;
    make_modules({"m1"});
    std::string out;
    const std::string shelf_bin = testing_support::program_path("shelf");
    EXPECT_EQ(testing_support::run_command(shelf_bin + " 2>/dev/null", &out), 1);
    EXPECT_EQ(out, HELP);
    EXPECT_EQ(testing_support::run_command(shelf_bin + " lib -t m1", &out), 0);
    EXPECT_EQ(out, std::string(BANNER) + row({"**DIR**", "m1"}));
}
