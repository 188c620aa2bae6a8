// Pass 1: the definition table, reach bookkeeping, hunk sizes, overlays and the journal.
#include <gtest/gtest.h>

#include "link/command_line.h"
#include "link/diagnostics.h"
#include "tests/link/link_helpers.h"
#include "tests/link/unit_context.h"

namespace {

using namespace romlink;
using enum objfmt::symbol_kind;
using link_test::make;
using link_test::unit_link;
using testing_support::scratch_dir;

// Each row defines "x" twice in a fresh link and gives the entry's kind and value after the second
// call, and whether that second call printed the multiply-defined warning.
struct definition_case {
    const char* name;
    uint8_t first_kind;
    int32_t first_value;
    uint8_t second_kind;
    int32_t second_value;
    uint8_t kind;  // afterwards
    int32_t value; // afterwards (offsets: the hunk sizes are 0 here)
    bool warns;
};

// Conflicting rows keep the first definition and warn, and a kind outside the named ones (12)
// counts as a conflict; OC and commons keep the larger value, so 8 then 12 gives 12, 12 then 8
// stays 12, and 10 then 4 stays 10.
const definition_case DEFINITIONS[] = {
    {"two code definitions conflict", KIND_PG, 0x10, KIND_PG, 0x20, KIND_PG, 0x10, true},
    {"reference then definition", KIND_UN, 0, KIND_PG, 4, KIND_PG, 4, false},
    {"definition then reference", KIND_PG, 4, KIND_UN, 0, KIND_PG, 4, false},
    {"weak then code replaces", KIND_WK, 5, KIND_PG, 4, KIND_PG, 4, false},
    {"code then weak keeps", KIND_PG, 4, KIND_WK, 5, KIND_PG, 4, false},
    {"oc keeps the maximum", KIND_OC, 8, KIND_OC, 12, KIND_OC, 12, false},
    {"oc does not shrink", KIND_OC, 12, KIND_OC, 8, KIND_OC, 12, false},
    {"commons merge to the largest", KIND_UN, 10, KIND_UN, 4, KIND_UN, 10, false},
    {"absolute over ov replaces", KIND_OV, 1, KIND_AB, 2, KIND_AB, 2, false},
    {"rf twice conflicts", KIND_RF, 1, KIND_RF, 2, KIND_RF, 1, true},
    {"unknown kind conflicts", KIND_PG, 0, 12, 3, KIND_PG, 0, true},
};

TEST(Pass1, DefinitionTable) {
    for (const auto& c : DEFINITIONS) {
        SCOPED_TRACE(c.name);
        // A new unit_link per row starts with an empty symbol table and output, so each warning
        // check sees only that row's text.
        unit_link u;
        define_symbol(u.ctx, "x", c.first_kind, c.first_value);
        symbol_entry* e = define_symbol(u.ctx, "x", c.second_kind, c.second_value);
        EXPECT_EQ(e->kind, c.kind);
        EXPECT_EQ(e->value, c.value);
        EXPECT_EQ(u.out.str(), c.warns ? "x multiply defined\n" : "");
    }
}

TEST(Pass1, ShortReferencesBeyond32KGetASlot) {
    // A module with short references calls `f`; `f` is defined 0x8000 bytes after its end.
    for (bool short_refs : {true, false}) {
        SCOPED_TRACE(short_refs);
        unit_link u;
        auto& ctx = u.ctx;
        // Only the first call, the reference, is made as a short reference; the flag is cleared
        // before the definition so that the definition is not itself counted as one.
        ctx.pass1.short_refs = short_refs;
        ctx.pass1.module_code_size = 4;
        symbol_entry* f = define_symbol(ctx, "f", KIND_UN, 0);
        // The hunk is grown before the definition so that f's value lies past the end of the
        // referencing module.
        ctx.hunks[0].size = 4;
        ctx.pass1.short_refs = false;
        define_symbol(ctx, "f", KIND_PG, 0x8000);
        // With short references the reference is marked as out of range; without them the same
        // reference is recorded as an absolute one instead.
        EXPECT_EQ(f->flags & SYM_FAR_RANGE, short_refs ? SYM_FAR_RANGE : 0);
        EXPECT_EQ(f->flags & SYM_ABS_REF, short_refs ? 0 : SYM_ABS_REF);

        // A later short reference from the same hunk, near enough, adds nothing.
        ctx.pass1.short_refs = true;
        // Now the referencing code ends at 0x8000, right next to f, so a new short reference needs
        // no far-hunk mark.
        ctx.hunks[0].size = 0x8000;
        define_symbol(ctx, "f", KIND_UN, 0);
        EXPECT_EQ(f->flags & SYM_FAR_HUNK, 0);
    }
}

TEST(Pass1, AlignedCodeAndHunkSizes) {
    scratch_dir dir;
    // Under +a each module's code rounds up to a multiple of 4: a's 6 becomes 8, so b starts at 8,
    // and b's 10 becomes 12, for a code hunk of 20. Data is not padded, so b's data follows a's 3
    // bytes and bd at offset 1 is 4, with 5 in all.
    make("a.r", "module a\ncode_size 6\ndata_size 3\nbss_size 5\nnamed pg global 0 a\nTHEEND\n");
    make(
        "b.r",
        "module b\ncode_size 10\ndata_size 2\nnamed pg global 0 b\nnamed dt global 1 bd\nTHEEND\n");
    unit_link u;
    process_arguments(u.ctx, {"+a", "a", "b"});
    EXPECT_EQ(symbol_lookup(u.ctx, "b")->value, 8);
    EXPECT_EQ(symbol_lookup(u.ctx, "bd")->value, 4);
    EXPECT_EQ(u.ctx.hunks[0].size, 20);
    EXPECT_EQ(u.ctx.hunks[1].size, 5);
    EXPECT_EQ(u.ctx.hunks[2].size, 5);
    EXPECT_EQ(u.ctx.opt.output_name, "a");
}

TEST(Pass1, OverlaysAndTheJournal) {
    scratch_dir dir;
    make("r.r", "module r\ncode_size 2\nTHEEND\n");
    unit_link u;
    auto& ctx = u.ctx;
    process_arguments(ctx, {"r", "+o", "r", "+o2", "r", "+o1", "r", "+o0", "r", "+o"});
    ASSERT_EQ(ctx.hunks.size(), 6u); // +o1 made hunk 3, +o2 hunk 4, the last bare +o hunk 5
    EXPECT_EQ(ctx.hunks[3].segment, 1);
    EXPECT_EQ(ctx.hunks[4].segment, 2);
    EXPECT_EQ(ctx.hunks[5].segment, 3);
    EXPECT_EQ(ctx.hunks[3].size, 4);
    EXPECT_EQ(ctx.hunks[0].size, 4);
    std::string journal;
    // Each record becomes a token (F for a file, M for a module, O or H with its number), so the
    // whole journal compares as one string.
    for (const auto& r : ctx.journal)
        journal += r.kind == journal_kind::FILE      ? "F "
                   : r.kind == journal_kind::MODULE  ? "M "
                   : r.kind == journal_kind::OVERLAY ? "O" + std::to_string(r.number) + " "
                                                     : "H" + std::to_string(r.number) + " ";
    // Overlay 1 (hunk 3) takes two of the 2-byte modules, which matches its size of 4.
    EXPECT_EQ(journal, "F M O1 H3 F M O2 H4 F M O1 H3 F M O0 H0 F M O3 H5 ");
}

TEST(Pass1, RelocationCountOfAnAbsoluteLocalCountsNowhere) {
    scratch_dir dir;
    // The absolute local's code and data counts add no pending reference; only the pg local's
    // count of 2 is kept, aimed at hunk 0's origin symbol.
    make("m.r", "module m\nlocal ab code|data 5 code=3 data=4\nlocal pg code 0 code=2\nTHEEND\n");
    unit_link u;
    process_arguments(u.ctx, {"m"});
    ASSERT_EQ(u.ctx.hunks[0].pending_refs.size(), 1u);
    EXPECT_EQ(u.ctx.hunks[0].pending_refs[0].count, 2);
    EXPECT_EQ(u.ctx.hunks[0].pending_refs[0].target, u.ctx.hunks[0].org_sym);
    EXPECT_TRUE(u.ctx.hunks[1].pending_refs.empty());
}

TEST(Pass1, CommandLineValues) {
    // parse_hex stops at the first non-hex character ("1g" gives 1) and accepts either case, while
    // parse_decimal stops the same way, takes a sign and clamps overflow to INT32_MAX.
    EXPECT_EQ(parse_hex("1000h"), 0x1000);
    EXPECT_EQ(parse_hex("1g"), 1);
    EXPECT_EQ(parse_hex("FfFf"), 0xFFFF);
    EXPECT_EQ(parse_hex(""), 0);
    EXPECT_EQ(parse_decimal("5xyz"), 5);
    EXPECT_EQ(parse_decimal("-1"), -1);
    EXPECT_EQ(parse_decimal("99999999999"), INT32_MAX);
}

TEST(Pass1, OptionGroups) {
    scratch_dir dir;
    make("m.r", "module m\nTHEEND\n");
    unit_link u;
    auto& o = u.ctx.opt;
    process_arguments(u.ctx,
                      {"-TVX", "-g", "-q", "-mm", "+aA", "+B", "400", "+b", "1g", "-z", "m"});
    // -TVX sets three flags from one argument, and opt_base is 1 because "1g" is read as hex up to
    // the g.
    EXPECT_TRUE(o.want_sym && o.verbose && o.trace_modules);
    EXPECT_FALSE(o.want_dbg);
    EXPECT_FALSE(o.no_override_warn);
    EXPECT_FALSE(o.align_code);
    EXPECT_EQ(o.opt_base, 1);
    // The second +B only prints a warning, and the closing "m" is the module name that the trace
    // prints.
    EXPECT_EQ(u.out.str(), "Multiple +B options.\nunknown - option 'z'\nm\n");
}

} // namespace
