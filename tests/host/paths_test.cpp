// The path rules, each with the cases that tell it from the others: which separators count,
// the first or the last of them, and dots that begin a path component.
#include <gtest/gtest.h>

#include <string>

#include "host/paths.h"

namespace {

struct path_case {
    const char* path;
    const char* expected;
};

TEST(Paths, LinkerOutputNameCutsAtTheLastDotOfAnyComponent) {
    const path_case cases[] = {
        {"./main", "./main.sym"},
        {"../obj/main", "../obj/main.sym"},
        {".build/main", ".build/main.sym"},
        {"..", "...sym"},
        {"./prog.x", "./prog.sym"},
        {"sub/main", "sub/main.sym"},
        {"x/obj.d/main", "x/obj.sym"},
        {"d/.main", "d/.main.sym"},
        {"a.b.r", "a.b.sym"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::linker_output_name(c.path, ".sym"), c.expected) << c.path;
}

TEST(Paths, PassingNamesFollowTheOutputsName) {
    const path_case cases[] = {
        {"out.img", "out.img.$$$"}, {"a.b/noext", "a.b/noext.$$$"}, {"./x.dbg", "./x.dbg.$$$"}};
    for (const auto& c : cases) {
        EXPECT_EQ(host::passing_name(c.path), c.expected) << c.path;
        std::string extract = c.expected;
        extract.replace(extract.size() - 4, 4, ".$x$");
        EXPECT_EQ(host::extract_passing_name(c.path), extract) << c.path;
    }
}

TEST(Paths, LibraryPassingNameCutsOnlyInTheLastComponent) {
    const path_case cases[] = {
        {"mylib.lib", "mylib.$$$"}, {"a.b.lib", "a.b.$$$"},           {"noext", "noext.$$$"},
        {"./rt", "./rt.$$$"},       {"x.d/rt", "x.d/rt.$$$"},         {"d/.rt", "d/.rt.$$$"},
        {"..", "...$$$"},           {"..\\d\\rt.x", "..\\d\\rt.$$$"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::library_passing_name(c.path), c.expected) << c.path;
}

TEST(Paths, FirstExtensionDotOfAnyComponent) {
    const path_case cases[] = {
        {"img", "img"},     {"img.bin", "img"},           {"a.b.c", "a"},
        {"./img", "./img"}, {"../d1/img.x", "../d1/img"}, {".build/img", ".build/img"},
        {"x.d/img", "x"},   {"d/.img", "d/.img"},         {"d\\..\\img", "d\\..\\img"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(c.path).substr(0, host::first_extension_dot(c.path)), c.expected)
            << c.path;
}

TEST(Paths, LinkerInputFilePartTakesTheFirstColonThenSlashThenBackslash) {
    const path_case cases[] = {
        {"main", "main"},    {"c:x.r", "x.r"},   {"c:lib/x", "x"}, {"a/b/c", "b/c"},
        {"a\\b\\c", "b\\c"}, {"d:/x/y\\z", "z"}, {"x.d/m", "m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::linker_input_file_part(c.path), c.expected) << c.path;
}

TEST(Paths, ModuleWordFilePartTakesTheLastSlashElseTheLastBackslash) {
    const path_case cases[] = {
        {"m", "m"},      {"d/m.r", "m.r"},   {"d\\m", "m"},
        {"a\\b/c", "c"}, {"a/b\\c", "b\\c"}, {"c:m", "c:m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::module_word_file_part(c.path), c.expected) << c.path;
}

TEST(Paths, ModuleNameFromPathDropsTheLastExtensionThenTheFolder) {
    const path_case cases[] = {
        {"m.r", "m"},   {"d/m.r", "m"},       {"d\\m.r", "m"},     {"c:m.r", "m"},
        {"a.d/m", "a"}, {"x/y\\m.r", "y\\m"}, {"x\\y:m.r", "y:m"}, {"m", "m"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::module_name_from_path(c.path), c.expected) << c.path;
}

TEST(Paths, ElfConverterNamesUseOnlySlashes) {
    const path_case outputs[] = {
        {"d/foo.o", "d/foo.r"}, {"foo", "foo.r"},   {".o", ".o.r"},
        {"d/.o", "d/.o.r"},     {"a.o.o", "a.o.r"},
    };
    for (const auto& c : outputs)
        EXPECT_EQ(host::elf_object_output_name(c.path), c.expected) << c.path;
    const path_case libraries[] = {
        {"d/libfoo.a", "d/foo.lib"}, {"libfoo", "foo.lib"},
        {"lib.a", "lib.lib"},        {"x.a", "x.lib"},
        {"lib/libc.a", "lib/c.lib"}, {"d\\libz.a", "d\\libz.lib"},
    };
    for (const auto& c : libraries)
        EXPECT_EQ(host::elf_archive_library_name(c.path), c.expected) << c.path;
    const path_case modules[] = {
        {"d/a.b.o", "a.b"},
        {"d/.hidden", ".hidden"},
        {"verylongname.o", "verylong"},
        {"x.d/m", "m"},
    };
    for (const auto& c : modules)
        EXPECT_EQ(host::elf_module_name(c.path), c.expected) << c.path;
}

} // namespace
