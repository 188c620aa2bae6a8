// A failed run never changes the old library and leaves no temporary file, whatever fails
// and whenever; the new library replaces the old one in one rename; extraction writes only
// plain file names of the current directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "host/files.h"
#include "tests/lib/shelf_fixtures.h"

using namespace shelf_test;
using host::faults::op;
using testing_support::exists;
using testing_support::list_dir;
using testing_support::read_file;
using testing_support::scratch_dir;

namespace {

struct disarm_on_exit {
    ~disarm_on_exit() { host::faults::disarm(); }
};

// A module with enough global names to fill more than two directory blocks, so that the
// library is written in several pieces while the pass runs.
std::string many_names_module(const std::string& name) {
    std::string text = "module " + name + "\n";
    for (int k = 0; k < 300; ++k)
        text += "named pg global 0 " + name + "_symbol_number_" + std::to_string(k) + "\n";
    return text + "ABSDATA 4e 75\nTHEEND\n";
}

class ShelfFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        make_modules({"m1", "m2", "m4"});
        make("wide.o", many_names_module("wide"));
        ASSERT_EQ(shelf({"lib", "-s", "m1", "wide", "m2"}).status, 0);
        library = read_file("lib.lib");
        files = list_dir(".");
    }
    void expect_untouched() {
        EXPECT_EQ(read_file("lib.lib"), library);
        EXPECT_EQ(list_dir("."), files);
    }
    scratch_dir dir;
    bytes library;
    std::vector<std::string> files;
    disarm_on_exit disarm;
};

} // namespace

TEST_F(ShelfFailure, FatalErrorInThePassLeavesTheOldLibrary) {
    make("big.o", module_text("big", "large"));
    testing_support::write_text("junk.o", std::string(40, 'j'));
    make("cut.o", module_text("cut") + "truncate 44\n");
    make("nolen.o", module_text("nolen") + "override module_len 0\n");
    make("short.o", module_text("short") + "override module_len 8\n");
    make("inside.o", module_text("inside") + "override named_pos 40\n");
    make("past.o", module_text("past") + "override module_len 10\n"); // names after its end
    make("name254.o", "module name254\nnamed pg global 0 " + std::string(254, 'n') + "\nTHEEND\n");
    make("name255.o", "module name255\nnamed pg global 0 " + std::string(255, 'n') + "\nTHEEND\n");
    files = list_dir(".");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-ma", "m2", "zz"}, "zz: No such module in library!\n"},
        {{"-a", "m1", "big"}, "mixing large and small code\n"},
        {{"-a", "wide", "m4", "zz"}, "Cannot open input: zz.o\n"},
        {{"-a+", "junk"}, "Invalid object module\n"},
        {{"-a+", "cut"}, "Invalid object module\n"},
        {{"-a+", "nolen"}, "Invalid object module\n"},
        {{"-a+", "short"}, "Invalid object module\n"},
        {{"-a+", "inside"}, "Invalid object module\n"},
        {{"-a+", "past"}, "Invalid object module\n"},
        {{"-a+", "name255"}, "Symbol name too long in module 'name255'\n"},
    };
    for (const auto& [words, message] : cases) {
        SCOPED_TRACE(words.back());
        std::vector<std::string> args = {"lib", "-s"};
        args.insert(args.end(), words.begin(), words.end());
        run_result r = shelf(args);
        EXPECT_EQ(r.out, message);
        EXPECT_EQ(r.status, 1);
        expect_untouched();
    }
    // 254 characters is the longest name the directory takes.
    EXPECT_EQ(shelf({"lib", "-s", "-a+", "name254"}).status, 0);
}

// Every write, close, create and rename of a run fails in turn: the run either succeeds or
// fails with a message, and a failure leaves the directory as it was.
TEST_F(ShelfFailure, InjectedFileFaultsNeverLoseTheLibrary) {
    const std::vector<std::string> args = {"lib", "-s", "-a", "m1", "m4"};
    ASSERT_EQ(shelf(args).status, 0);
    const bytes edited = read_file("lib.lib");
    for (op kind : {op::write, op::close, op::create, op::rename}) {
        for (int nth = 1; nth <= 8; ++nth) {
            SCOPED_TRACE(::testing::Message() << int(kind) << " #" << nth);
            testing_support::write_file("lib.lib", library);
            host::faults::arm(kind, nth);
            run_result r = shelf(args);
            host::faults::disarm();
            if (r.status == 0) {
                EXPECT_EQ(read_file("lib.lib"), edited);
                EXPECT_EQ(list_dir("."), files);
                continue;
            }
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(read_file("lib.lib"), library);
            if (kind == op::rename) {
                // The new library stays beside the old one, complete, under its temporary name.
                EXPECT_EQ(r.out.rfind("Cannot rename lib.$$$ to lib.lib: ", 0), 0u) << r.out;
                EXPECT_EQ(listing("lib.$$$").substr(0, 12), "**DIR**     ");
                std::remove("lib.$$$");
            }
            EXPECT_EQ(list_dir("."), files);
        }
    }
}

TEST_F(ShelfFailure, WriteFailureInTheMiddleOfThePass) {
    // The first write reaches the file when the first directory block fills, inside the
    // module with many names.
    host::faults::arm(op::write, 1);
    run_result r = shelf({"lib", "-a+", "m4"});
    EXPECT_EQ(r.out, std::string(BANNER) + "Error writing library!\n");
    EXPECT_EQ(r.status, 1);
    expect_untouched();
    // At the end, finishing the last block and closing the file are checked as well.
    host::faults::arm(op::close, 1);
    r = shelf({"lib", "-s", "-a+", "m4"});
    EXPECT_EQ(r.out, "Error closing output file!");
    expect_untouched();
}

TEST_F(ShelfFailure, ExtractionRefusesNamesThatAreNotPlainFileNames) {
    std::filesystem::create_directory("sub");
    for (std::string name : {"", ".", "..", "../evil", "a/b", "a\\b", "/tmp/x"}) {
        SCOPED_TRACE(name);
        std::string escaped;
        for (char c : name)
            escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
        make("bad.lib", "library\nblock\nmodule \"" + escaped + "\"\nTHEEND\n");
        std::filesystem::current_path("sub");
        const auto before = list_dir("..");
        run_result r = shelf({"../bad.lib", "-s", "-x"});
        EXPECT_EQ(r.out,
                  "Cannot extract module '" + name + "': its name is not a plain file name\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(list_dir(".").empty());
        EXPECT_EQ(list_dir(".."), before);
        std::filesystem::current_path("..");
    }
}

TEST_F(ShelfFailure, FailedExtractionKeepsTheFileItWouldReplace) {
    testing_support::write_text("m2.o", "keep me");
    host::faults::arm(op::write, 1);
    run_result r = shelf({"lib", "-s", "-x", "m2"});
    EXPECT_EQ(r.out, "Error writing file: m2.o\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(testing_support::read_text("m2.o"), "keep me");
    expect_untouched();
    // A directory where the file would go: the file cannot be created.
    std::filesystem::remove("m1.o");
    std::filesystem::create_directory("m1.o");
    r = shelf({"lib", "-s", "-x", "m1"});
    EXPECT_EQ(r.out, "Cannot create m1.o\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::filesystem::is_empty("m1.o"));
    EXPECT_EQ(list_dir("."), files); // nothing left under a passing name
}

TEST_F(ShelfFailure, ANewLibraryNeverReplacesAFileItIsMadeFrom) {
    testing_support::write_text("list.txt", "m1 m2\n");
    const auto before = testing_support::snapshot();
    const std::vector<std::vector<std::string>> runs = {
        {"m2.o", "-s", "m1", "m2"},           // a module file
        {"./m1.o", "-s", "m1", "m2"},         // the same under another spelling
        {"list.txt", "-s", "-f", "list.txt"}, // the list file
    };
    for (const auto& args : runs) {
        run_result r = shelf(args);
        EXPECT_EQ(r.out, "Library " + args[0] + " is one of the input files!\n") << args[0];
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(testing_support::snapshot(), before) << args[0];
    }
    // Editing a library that also comes in as a module file replaces the library, as asked.
    EXPECT_EQ(shelf({"lib", "-s", "-a+", "lib.lib"}).status, 0);
}

// Creating the temporary file would empty a module file of its name before it is read.
TEST_F(ShelfFailure, TheTemporaryFileIsNeverAnInput) {
    make("new.$$$", module_text("m3"));
    const auto before = testing_support::snapshot();
    for (const char* spelling : {"new.$$$", "./new.$$$"}) {
        run_result r = shelf({"new", "-s", "m1", spelling});
        EXPECT_EQ(r.out, "Cannot read " + std::string(spelling) +
                             ": it is the temporary file of the library\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(testing_support::snapshot(), before) << spelling;
    }
}

TEST_F(ShelfFailure, ExtractionNeverReplacesTheLibrary) {
    // A library named like a module file of its own, under either spelling.
    std::filesystem::rename("lib.lib", "m2.o");
    library = read_file("m2.o");
    files = list_dir(".");
    for (const char* spelling : {"m2.o", "./m2.o"}) {
        run_result r = shelf({spelling, "-s", "-x", "m2"});
        EXPECT_EQ(r.out, std::string("Cannot extract module 'm2': m2.o is the library\n"));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file("m2.o"), library);
        EXPECT_EQ(list_dir("."), files);
    }
}

// Damaged libraries: whatever the bytes, a run ends with 0 or 1, and a failed edit leaves the
// library as it was and no temporary file.
TEST(ShelfDamagedInput, RandomlyDamagedLibrariesAreHandled) {
    scratch_dir dir;
    make_modules({"m1", "m2"});
    make("wide.o", many_names_module("wide"));
    ASSERT_EQ(shelf({"lib", "-s", "m1", "wide", "m2"}).status, 0);
    const bytes good = read_file("lib.lib");
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int round = 0; round < 60; ++round) {
        bytes damaged = good;
        for (int k = 0, n = 1 + next() % 6; k < n; ++k)
            damaged[2048 + next() % (damaged.size() - 2048)] = static_cast<uint8_t>(next());
        if (round % 5 == 0) damaged.resize(next() % damaged.size());
        for (const char* op : {"-t", "-u", "-x", "-mb+"}) {
            testing_support::write_file("lib.lib", damaged);
            std::vector<std::string> args = {"lib", "-s", op};
            if (std::string(op) == "-mb+") args.push_back("m2");
            run_result r = shelf(args);
            ASSERT_TRUE(r.status == 0 || r.status == 1) << op;
            if (r.status == 1) {
                EXPECT_EQ(read_file("lib.lib"), damaged) << op;
            }
            EXPECT_FALSE(exists("lib.$$$"));
        }
    }
}
