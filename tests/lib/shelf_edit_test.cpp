// The editing pass: placing new and moved modules at their target, replacing, deleting,
// keeping one module per name, extracting, and the checks every module read goes through.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/lib/shelf_fixtures.h"

using namespace shelf_test;
using testing_support::exists;
using testing_support::read_file;
using testing_support::scratch_dir;

namespace {

class ShelfEdit : public ::testing::Test {
  protected:
    void SetUp() override {
        make_modules({"m1", "m2", "m3", "m4", "m5"});
        ASSERT_EQ(shelf({"lib", "-s", "m1", "m2", "m3"}).status, 0);
    }
    scratch_dir dir;
};

struct edit_case {
    std::vector<std::string> words; // after "lib -st"
    std::vector<std::string> members;
    std::string message = ""; // printed before the listing
};

} // namespace

TEST_F(ShelfEdit, OperationsPlaceModulesWhereAsked) {
    const std::vector<edit_case> cases = {
        {{"-a", "m1", "m4"}, {"m1", "m4", "m2", "m3"}},
        {{"-i", "m2", "m4"}, {"m1", "m4", "m2", "m3"}},
        {{"-b", "m2", "m4", "m5"}, {"m1", "m4", "m5", "m2", "m3"}},
        {{"-a+", "m4"}, {"m1", "m2", "m3", "m4"}},
        {{"-i+", "m4", "m5"}, {"m4", "m5", "m1", "m2", "m3"}},
        {{"-a", "m3", "m4"}, {"m1", "m2", "m3", "m4"}},
        {{"-r", "m2", "m4", "m5"}, {"m1", "m4", "m5", "m3"}},
        {{"-r", "zz", "m4"},
         {"m1", "m2", "m3", "m4"},
         "Warning: target module 'zz' not found in library\n"},
        {{"-a", "zz", "m4"},
         {"m1", "m2", "m3", "m4"},
         "Warning: target module 'zz' not found in library\n"},
        {{"-mb", "m1", "m3", "m2"}, {"m3", "m2", "m1"}},
        {{"-ma", "m1", "m3"}, {"m1", "m3", "m2"}},
        {{"-ma", "m3", "m1"}, {"m2", "m3", "m1"}},
        {{"-ma+", "m1"}, {"m2", "m3", "m1"}},
        {{"-mi+", "m3"}, {"m3", "m1", "m2"}},
        {{"-mb", "m2", "m3", "m3"}, {"m1", "m3", "m2"}}, // a name moves once
        // A target that is also to be moved stands once, in the list's order.
        {{"-mb", "m2", "m2", "m3"}, {"m1", "m2", "m3"}},
        {{"-ma", "m2", "m3", "m2"}, {"m1", "m3", "m2"}},
        {{"-d", "m2"}, {"m1", "m3"}},
        {{"-d", "m1", "m3", "zz"}, {"m2"}},
        {{"-u"}, {"m1", "m2", "m3"}},
        {{"-x", "m2"}, {"m1", "m2", "m3"}}, // extracting alone leaves the library
    };
    const bytes original = read_file("lib.lib");
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + (c.words.size() > 1 ? c.words[1] : ""));
        testing_support::write_file("lib.lib", original);
        std::vector<std::string> args = {"lib", "-st"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        std::vector<std::string> members = {"**DIR**"};
        members.insert(members.end(), c.members.begin(), c.members.end());
        run_result r = shelf(args);
        EXPECT_EQ(r.out, c.message + row(members));
        EXPECT_EQ(r.status, 0);
        EXPECT_FALSE(exists("lib.$$$"));
    }
}

TEST_F(ShelfEdit, MovedModuleIsCopiedUnchanged) {
    // Moving m1 to the end gives the library that lists the modules in that order.
    ASSERT_EQ(shelf({"lib", "-s", "-ma+", "m1"}).status, 0);
    ASSERT_EQ(shelf({"want", "-s", "m2", "m3", "m1"}).status, 0);
    EXPECT_EQ(read_file("lib.lib"), read_file("want.lib"));
}

TEST_F(ShelfEdit, RepeatedNames) {
    // Two modules named m1 that differ in their code; stored tables first, so an extracted
    // module equals its file.
    make("m1.o", "module m1\norder tables_first\nnamed pg global 0 _one\nABSDATA 11\nTHEEND\n");
    make("m1b.o", "module m1\norder tables_first\nnamed pg global 0 _two\nABSDATA 22\nTHEEND\n");
    const bytes first = read_file("m1.o"), second = read_file("m1b.o");
    ASSERT_EQ(shelf({"dup", "-s", "m1", "m2", "m1b", "m3"}).status, 0);
    const bytes dup = read_file("dup.lib");

    EXPECT_EQ(shelf({"dup", "-stu"}).out, row({"**DIR**", "m1", "m2", "m3"}));
    ASSERT_EQ(shelf({"dup", "-s", "-x", "m1"}).status, 0);
    EXPECT_EQ(read_file("m1.o"), first); // -u kept the first

    testing_support::write_file("dup.lib", dup);
    EXPECT_EQ(shelf({"dup", "-st", "-d", "m1"}).out, row({"**DIR**", "m2", "m3"}));

    // Each listed name extracts once: the first module of that name.
    testing_support::write_file("dup.lib", dup);
    std::remove("m1.o");
    ASSERT_EQ(shelf({"dup", "-s", "-x", "m1"}).status, 0);
    EXPECT_EQ(read_file("m1.o"), first);
    // Extracting everything: the later module of a name overwrites the earlier one's file.
    ASSERT_EQ(shelf({"dup", "-sx"}).status, 0);
    EXPECT_EQ(read_file("m1.o"), second);
    EXPECT_EQ(read_file("dup.lib"), dup);

    // Of the modules to move, the last one met before the placement is kept.
    EXPECT_EQ(shelf({"dup", "-st", "-mb", "m3", "m1"}).out, row({"**DIR**", "m2", "m1", "m3"}));
    ASSERT_EQ(shelf({"dup", "-s", "-x", "m1"}).status, 0);
    EXPECT_EQ(read_file("m1.o"), second);
    // With none before it, the first one after it.
    testing_support::write_file("dup.lib", dup);
    EXPECT_EQ(shelf({"dup", "-st", "-mi+", "m1"}).out, row({"**DIR**", "m1", "m2", "m3"}));
    ASSERT_EQ(shelf({"dup", "-s", "-x", "m1"}).status, 0);
    EXPECT_EQ(read_file("m1.o"), first);
}

TEST_F(ShelfEdit, ModuleFilesMayHoldSeveralModulesOrALibrary) {
    make("pair.o", module_text("p1") + module_text("p2"));
    EXPECT_EQ(shelf({"new", "-st", "pair", "lib.lib", "m4"}).out,
              row({"**DIR**", "p1", "p2", "m1", "m2", "m3"}) + row({"m4"}));
    // A module without a name is named after its file.
    make("anon.x.o", "module \"\"\nTHEEND\n");
    std::filesystem::create_directory("dir.d");
    std::filesystem::copy_file("anon.x.o", "dir.d/nameless_file.o");
    EXPECT_EQ(shelf({"new", "-st", "anon.x.o", "dir.d/nameless_file"}).out,
              row({"**DIR**", "anon.x", "nameless"}));
}

TEST_F(ShelfEdit, VerboseRunTellsEachStep) {
    run_result r = shelf({"lib", "-sv", "-d", "m2"});
    EXPECT_EQ(r.out, "Copying module 'm1'\nDeleting module 'm2'\nCopying module 'm3'\n");
    r = shelf({"lib", "-sv", "-mb", "m1", "m3"});
    EXPECT_EQ(r.out, "Moving module 'm3'\nSearching for module 'm3'\nCopying module 'm3'\n"
                     "Copying module 'm1'\n");
    r = shelf({"lib", "-sv", "-x", "m3"});
    EXPECT_EQ(r.out, "Extracting: m3.o\n");
}

TEST_F(ShelfEdit, CodeModelsDoNotMix) {
    make("big.o", module_text("big", "large"));
    make("odd.o", module_text("odd", "third"));
    const bytes original = read_file("lib.lib");
    for (auto args : std::vector<std::vector<std::string>>{{"lib", "-s", "-a+", "big"},
                                                           {"new", "-s", "big", "m1"},
                                                           {"new", "-s", "m1", "odd", "big"}}) {
        run_result r = shelf(args);
        EXPECT_EQ(r.out, "mixing large and small code\n");
        EXPECT_EQ(r.status, 1);
    }
    EXPECT_EQ(read_file("lib.lib"), original);
    EXPECT_FALSE(exists("new.lib"));
    // Third-kind modules count as small code; a library of large code is fine on its own.
    EXPECT_EQ(shelf({"lib", "-st", "-a", "m1", "odd"}).out,
              row({"**DIR**", "m1", "odd", "m2", "m3"}));
    EXPECT_EQ(shelf({"new", "-st", "big"}).out, row({"**DIR**", "big"}));
}

TEST_F(ShelfEdit, ThirdKindModuleEndsTheSearchForAModuleToMove) {
    make("odd.o", module_text("odd", "third"));
    ASSERT_EQ(shelf({"lib", "-s", "-a", "m2", "odd"}).status, 0);
    run_result r = shelf({"lib", "-s", "-mb", "m1", "m3"});
    EXPECT_EQ(r.out, "m3: No such module in library!\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(shelf({"lib", "-st", "-mb", "m1", "m2"}).out,
              row({"**DIR**", "m2", "m1", "odd", "m3"}));
    EXPECT_FALSE(exists("lib.$$$"));
}

TEST_F(ShelfEdit, InsertAtTheBeginningOfALibraryWithoutModules) {
    testing_support::write_file("empty.o", {});
    ASSERT_EQ(shelf({"none", "-s", "empty"}).status, 0);
    EXPECT_EQ(shelf({"none", "-st", "-i+", "m4"}).out, row({"**DIR**", "m4"}));
}
