// Structures in the ".dbg" file: one number for a structure that several modules declare
// with the same layout, tags without a definition, and the member entries.
#include <gtest/gtest.h>

#include "tests/link/dbg_helpers.h"
#include "tests/link/link_helpers.h"

namespace {

using namespace link_test;
using testing_support::read_file;
using testing_support::scratch_dir;

// Links modules a and b (each given by its debug items) and returns the file.
dbg_view link_two(const std::string& a, const std::string& b) {
    make("a.r", "module a\n" + a + "THEEND\n");
    make("b.r", "module b\n" + b + "THEEND\n");
    auto r = link({"-g", "a", "b"});
    EXPECT_EQ(r.status, 0) << r.out;
    return dbg_view(read_file("a.dbg"));
}

struct unify_case {
    const char* name;
    const char* a; // typedef A names a's structure
    const char* b; // typedef B names b's
    size_t structs;
    uint16_t b_number;
};

const unify_case CASES[] = {
    {"same layout",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 2 4 member x 0 i member y 2 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 2 4 member x 0 i member y 2 i\nDBG_TYPEDEF B :1\n", 1, 1},
    {"other size", "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 4 member x 0 i\nDBG_TYPEDEF B :1\n", 2, 2},
    {"other member offset",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 2 4 member x 0 i member y 2 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 2 4 member x 0 i member y 1 i\nDBG_TYPEDEF B :1\n", 2, 2},
    {"other member name", "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member z 0 i\nDBG_TYPEDEF B :1\n", 2, 2},
    {"other tag name", "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG t\nDBG_STRUCT_DEF 1 1 2 member x 0 i\nDBG_TYPEDEF B :1\n", 2, 2},
    {"same bit fields",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 field f 0 3 5 I\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 field f 0 3 5 I\nDBG_TYPEDEF B :1\n", 1, 1},
    {"other bit width",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 field f 0 3 5 I\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 field f 0 3 6 I\nDBG_TYPEDEF B :1\n", 2, 2},
    {"bit field against plain member",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member f 0 I\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 field f 0 0 0 I\nDBG_TYPEDEF B :1\n", 2, 2},
    {"tag without definition takes the earlier structure",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG s\nDBG_TYPEDEF B *:1\n", 1, 1},
    {"tag without definition and no earlier structure",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 2 member x 0 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG u\nDBG_TYPEDEF B *:1\n", 2, 2},
    // a numbers s while it has no members, then defines it: s keeps the bucket it got with
    // member hash 0. b's equal s finds it only when b's member hash is 0 as well (names x 13
    // and i 12 plus offset 65511 wrap to 0), not when it is 25.
    {"structure defined after its number, same bucket",
     "DBG_STRUCT_TAG s\nDBG_TYPEDEF A :1\nDBG_STRUCT_DEF 1 1 4 member x 65511 i\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 4 member x 65511 i\nDBG_TYPEDEF B :1\n", 1, 1},
    {"structure defined after its number, other bucket",
     "DBG_STRUCT_TAG s\nDBG_TYPEDEF A :1\nDBG_STRUCT_DEF 1 1 4 member x 0 i\n",
     "DBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 4 member x 0 i\nDBG_TYPEDEF B :1\n", 2, 2},
    // A list node points at itself: the member's structure is not numbered yet when the
    // layouts are compared.
    {"self-referring structure",
     "DBG_STRUCT_TAG n\nDBG_STRUCT_DEF 1 2 6 member next 0 *:1 member v 4 i\nDBG_TYPEDEF A :1\n",
     "DBG_STRUCT_TAG n\nDBG_STRUCT_DEF 1 2 6 member next 0 *:1 member v 4 i\nDBG_TYPEDEF B :1\n", 1,
     1},
};

TEST(DebugStructs, UnificationAcrossModules) {
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        dbg_view v = link_two(c.a, c.b);
        EXPECT_EQ(v.structs.size(), c.structs);
        EXPECT_EQ(v.symbol("A")[2], 1);
        EXPECT_EQ(v.symbol("B")[2], c.b_number);
        EXPECT_EQ(v.header(2), c.structs);
    }
}

TEST(DebugStructs, MemberEntriesAndTable) {
    scratch_dir dir;
    dbg_view v = link_two("DBG_STRUCT_TAG n\nDBG_STRUCT_DEF 1 3 8 member next 0 *:1 "
                          "field f 4 3 5 I memberkind 3 c 6 c\nDBG_TYPEDEF A :1\n",
                          "");
    ASSERT_EQ(v.structs.size(), 1u);
    const auto& s = v.structs[0];
    EXPECT_EQ(v.name(s[0]), "n");
    EXPECT_EQ(s[1], 8);
    ASSERT_EQ(s[3] - s[2], 3);
    // The members are the last symbol entries; a bit field packs position and width.
    const auto& m = v.symbols;
    EXPECT_EQ(m[s[2]], (dbg_words{v.number("next"), v.number("*:"), 1, 0, 0}));
    EXPECT_EQ(m[s[2] + 1], (dbg_words{v.number("f"), v.number("I"), 0x0503, 4, 1}));
    EXPECT_EQ(m[s[2] + 2], (dbg_words{v.number("c"), v.number("c"), 0, 6, 0}));
    EXPECT_EQ(size_t(s[3]), m.size());
}

// outer is defined before inner in module b, so its member first names b's own inner; when
// inner turns out to be a's, the member follows it. A member whose structure is never
// resolved has structure number 0.
TEST(DebugStructs, MembersFollowTheStructureTheirTypeBecomes) {
    scratch_dir dir;
    dbg_view v = link_two("DBG_STRUCT_TAG inner\nDBG_STRUCT_DEF 1 1 2 member v 0 i\n"
                          "DBG_TYPEDEF A :1\n",
                          "DBG_STRUCT_TAG outer\nDBG_STRUCT_TAG inner\nDBG_STRUCT_TAG never\n"
                          "DBG_STRUCT_DEF 1 2 4 member p 0 *:2 member q 2 *:3\n"
                          "DBG_STRUCT_DEF 2 1 2 member v 0 i\nDBG_TYPEDEF B :1\n");
    ASSERT_EQ(v.structs.size(), 2u);
    EXPECT_EQ(v.name(v.structs[1][0]), "outer");
    const auto& p = v.symbols[v.structs[1][2]];
    const auto& q = v.symbols[v.structs[1][2] + 1];
    EXPECT_EQ(p[0], v.number("p"));
    EXPECT_EQ(p[2], 1);
    EXPECT_EQ(q[2], 0);
}

// DBG_GLOBAL types a global symbol once: the first module that describes it wins, also with
// a structure type, and the structure number is the file's.
TEST(DebugStructs, GlobalTypedByTheFirstModule) {
    scratch_dir dir;
    dbg_view v = link_two(
        "named pg global 0 g\nDBG_STRUCT_TAG z\nDBG_STRUCT_TAG s\n"
        "DBG_STRUCT_DEF 2 1 2 member x 0 i\nDBG_STRUCT_DEF 1 1 2 member w 0 c\nDBG_GLOBAL 0 *:2\n",
        "named un global 0 g\nDBG_STRUCT_TAG s\nDBG_STRUCT_DEF 1 1 4 member x 0 i\n"
        "DBG_GLOBAL 0 :1\n");
    // s was numbered first (1), then z (2); b's other s is 3 but does not type g.
    EXPECT_EQ(v.structs.size(), 3u);
    EXPECT_EQ(v.symbol("g"), (dbg_words{v.number("g"), v.number("*:"), 1, 0, 0}));
}

} // namespace
