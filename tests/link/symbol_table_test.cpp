// The global symbol table: hash, exact lookup, numbering, address-ordered lists, commons.
#include <gtest/gtest.h>

#include <random>

#include "link/symbol_table.h"
#include "tests/link/unit_context.h"

namespace {

using namespace romlink;
using enum objfmt::symbol_kind;
using link_test::unit_link;

TEST(SymbolTable, HashFoldsCaseAndRotates) {
    EXPECT_EQ(symbol_hash(""), 0);
    EXPECT_EQ(symbol_hash("a"), 0x61);
    EXPECT_EQ(symbol_hash("ab"), symbol_hash("AB"));
    EXPECT_EQ(symbol_hash("ab"), ((0x61 << 1) & 0xFF) ^ 0x62);
    EXPECT_EQ(symbol_hash("\xff\x01"), 0xFE); // the top bit rotates round into bit 0
}

TEST(SymbolTable, LookupIsExactAndNamesAreNumberedInCreationOrder) {
    unit_link u;
    auto& ctx = u.ctx;
    symbol_entry* foo = symbol_create(ctx, "Foo");
    EXPECT_EQ(symbol_lookup(ctx, "Foo"), foo);
    EXPECT_EQ(symbol_lookup(ctx, "foo"), nullptr);
    symbol_entry* lower = symbol_create(ctx, "foo");
    EXPECT_NE(lower, foo);

    // Hunks 0..2 made six names, the predefined symbols two: Foo is number 9.
    EXPECT_EQ(name_number(ctx, "Foo"), 9);
    EXPECT_EQ(ctx.symtab.names[0].text, "__H0_end");
    EXPECT_EQ(ctx.symtab.names[1].text, "__H0_org");
    const uint16_t plain = name_number(ctx, "int");
    EXPECT_EQ(plain, 11);
    EXPECT_EQ(symbol_lookup(ctx, "int"), nullptr); // a plain name has no entry
    EXPECT_EQ(name_number(ctx, "int"), 11);
    // A symbol made later under a plain name gets a record (and number) of its own.
    symbol_entry* sym = symbol_create(ctx, "int");
    EXPECT_EQ(symbol_lookup(ctx, "int"), sym);
    EXPECT_EQ(name_number(ctx, "int"), 12);
}

TEST(SymbolTable, SortedInsertKeepsArrivalOrderOfEqualValues) {
    unit_link u;
    auto& ctx = u.ctx;
    auto& list = ctx.symtab.abs_list;
    auto add = [&](const char* name, int32_t value, uint8_t kind) {
        symbol_entry* e = symbol_create(ctx, name);
        e->value = value;
        e->kind = kind;
        symbol_insert_sorted(e, &list.tail);
    };
    add("b", 5, KIND_AB);
    add("a", 5, KIND_AB);
    add("neg", -3, KIND_AB);
    add("c", 1, KIND_AB);
    EXPECT_EQ(unit_link::names(&list.head, &list.tail), "neg _Storg_ c b a STKSIZ ");

    auto& undef = ctx.symtab.undef_list;
    for (auto [name, value] : {std::pair{"u1", 7}, {"u2", 0}, {"u3", 3}}) {
        symbol_entry* e = symbol_create(ctx, name);
        e->value = value;
        e->kind = KIND_UN;
        symbol_insert_sorted(e, &undef.tail);
    }
    EXPECT_EQ(unit_link::names(&undef.head, &undef.tail), "u1 u2 u3 "); // arrival order
}

// The indexed insert must put every entry exactly where a walk back from the tail would,
// also after values changed in place (in order, and against it).
TEST(SymbolTable, IndexedInsertMatchesTheWalk) {
    unit_link u;
    auto& ctx = u.ctx;
    auto& list = ctx.symtab.abs_list;
    std::vector<std::pair<symbol_entry*, int32_t>> model; // the list in order, as walked
    for (auto* e = list.head.next; e != &list.tail; e = e->next)
        model.push_back({e, e->value});
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const int op = static_cast<int>(random() % 10);
        if (op < 6 || model.empty()) {
            symbol_entry* e = symbol_create(ctx, "s" + std::to_string(step));
            e->value = static_cast<int32_t>(random() % 40) - 10;
            e->kind = KIND_AB;
            symbol_insert_sorted(e, &list.tail);
            size_t at = model.size();
            while (at > 0 && model[at - 1].second > e->value)
                --at;
            model.insert(model.begin() + static_cast<long>(at), {e, e->value});
        } else if (op < 8) {
            size_t i = random() % model.size();
            symbol_unlink(model[i].first);
            model.erase(model.begin() + static_cast<long>(i));
        } else {
            size_t i = random() % model.size();
            // In order first (the index keeps serving), against the order late in the run.
            const int32_t low = i > 0 ? model[i - 1].second : -10;
            const int32_t high = i + 1 < model.size() ? model[i + 1].second : 30;
            int32_t v = step < 2500
                            ? low + static_cast<int32_t>(random() % uint32_t(high - low + 1))
                            : static_cast<int32_t>(random() % 40) - 10;
            set_value_in_place(model[i].first, v);
            model[i].second = v;
        }
        std::vector<symbol_entry*> actual;
        for (auto* e = list.head.next; e != &list.tail; e = e->next)
            actual.push_back(e);
        ASSERT_EQ(actual.size(), model.size()) << "step " << step;
        if (step == 2499) {
            EXPECT_TRUE(ctx.symtab.indexes[0].valid);
        }
        for (size_t i = 0; i < actual.size(); ++i)
            ASSERT_EQ(actual[i], model[i].first) << "step " << step;
    }
}

TEST(SymbolTable, CommonsBecomeUninitialisedDataAndTheRestIsUndefined) {
    unit_link u;
    auto& ctx = u.ctx;
    ctx.pass1.short_refs = false;
    symbol_entry* c3 = define_symbol(ctx, "c3", KIND_UN, 3);
    symbol_entry* c4 = define_symbol(ctx, "c4", KIND_UN, 4);
    define_symbol(ctx, "missing", KIND_UN, 0);
    report_undefined(ctx);
    EXPECT_EQ(c3->kind, KIND_BS);
    EXPECT_EQ(c3->value, 0);
    EXPECT_EQ(c4->value, 4); // 3 raised to even for an even-sized common
    EXPECT_EQ(ctx.hunks[UDATA_HUNK].size, 8);
    EXPECT_EQ(ctx.diag.error_count, 1);
    EXPECT_EQ(u.out.str(), "Undefined symbol: missing\n");
    EXPECT_EQ(unit_link::names(ctx.hunks[UDATA_HUNK].org_sym, ctx.hunks[UDATA_HUNK].end_sym),
              "c3 c4 ");
}

} // namespace
