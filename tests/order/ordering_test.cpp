// The fast sort, join and order against the plain transcription, on generated inputs full of
// repeated symbol names, modules read twice and cycles.
#include <gtest/gtest.h>

#include <random>

#include "order/ordering.h"
#include "reference_order.h"

namespace {

struct shape {
    unsigned items;       // module files
    unsigned notes;       // kept symbols
    unsigned names;       // distinct symbol names to draw from (few: many repeats)
    unsigned ref_percent; // share of references among the notes
};

// Each note gets a distinct value_low so that the exact permutation of equal names shows.
order::topo_input generate(const shape& s, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    order::topo_input in;
    for (unsigned i = 0; i < s.items; ++i)
        in.items.push_back("m" + std::to_string(i) + ".o");
    uint16_t id = 0;
    for (unsigned i = 0; i < s.notes; ++i) {
        order::symbol_note note;
        note.item = pick(s.items);
        note.name = "_s" + std::to_string(pick(s.names));
        if (pick(5) == 0) note.name += "\xe9"; // a byte above 0x7F sorts after every letter
        note.value_low = id++;
        bool ref = pick(100) < s.ref_percent;
        note.kind = ref ? 7 : static_cast<uint8_t>(2 + pick(2));
        (ref ? in.references : in.definitions).push_back(note);
    }
    // A module file named twice is read twice: its notes come again, at the front.
    if (s.items > 0 && pick(2) == 0) {
        uint32_t again = pick(s.items);
        for (auto* list : {&in.definitions, &in.references}) {
            std::vector<order::symbol_note> copies;
            for (const auto& n : *list)
                if (n.item == again) copies.push_back(n);
            for (auto& c : copies)
                c.value_low = id++;
            list->insert(list->begin(), copies.rbegin(), copies.rend());
        }
    }
    return in;
}

std::vector<uint16_t> ids(const std::vector<order::symbol_note>& list) {
    std::vector<uint16_t> v;
    for (const auto& n : list)
        v.push_back(n.value_low);
    return v;
}

void expect_same(const order::topo_input& in, const std::string& what) {
    reference::result want = reference::order_modules(in);

    auto defs = in.definitions, refs = in.references;
    order::sort_by_name(defs);
    order::sort_by_name(refs);
    ASSERT_EQ(ids(defs), ids(want.definitions)) << what;
    ASSERT_EQ(ids(refs), ids(want.references)) << what;

    order::referrer_graph graph = order::join(defs, refs, in.items.size());
    ASSERT_EQ(graph.referrers, want.graph.referrers) << what;

    order::order_result got = order::write_order(graph);
    ASSERT_EQ(got.failure, want.order.failure) << what;
    ASSERT_EQ(got.events, want.order.events) << what;
}

TEST(Ordering, MatchesTheTranscriptionOnGeneratedInputs) {
    const shape shapes[] = {
        {1, 4, 2, 50},      {2, 6, 2, 50},        {5, 20, 4, 50},        {8, 40, 6, 30},
        {12, 60, 10, 60},   {20, 40, 30, 50},     {30, 200, 15, 50},     {40, 400, 60, 40},
        {60, 120, 100, 20}, {100, 1500, 300, 50}, {300, 3000, 2000, 50}, {6, 0, 1, 50},
    };
    for (const shape& s : shapes)
        for (uint32_t seed = 0; seed < 60; ++seed)
            expect_same(generate(s, seed), "shape " + std::to_string(s.items) + "/" +
                                               std::to_string(s.notes) + " seed " +
                                               std::to_string(seed));
}

// A long chain of referrers that ends in many small cycles: every cycle search walks the
// chain, and each forced module changes only the end of the walk.
TEST(Ordering, MatchesTheTranscriptionOnChainsIntoManyCycles) {
    for (unsigned chain : {1u, 7u, 40u}) {
        for (unsigned cycles : {1u, 5u, 25u}) {
            order::topo_input in;
            auto add = [&](std::vector<order::symbol_note>& list, uint32_t item, std::string name) {
                list.insert(list.begin(), {static_cast<uint8_t>(&list == &in.references ? 7 : 2), 8,
                                           static_cast<uint16_t>(list.size()), item, name});
            };
            auto item = [&](const std::string& name) {
                in.items.push_back(name);
                return static_cast<uint32_t>(in.items.size() - 1);
            };
            for (unsigned i = 0; i <= chain; ++i) {
                uint32_t me = item("chain" + std::to_string(i));
                add(in.definitions, me, "_s" + std::to_string(i));
                if (i > 0) add(in.references, me, "_s" + std::to_string(i - 1));
            }
            for (unsigned j = 0; j < cycles; ++j) {
                uint32_t c = item("c" + std::to_string(j)), d = item("d" + std::to_string(j));
                add(in.definitions, c, "_c" + std::to_string(j));
                add(in.definitions, d, "_d" + std::to_string(j));
                add(in.references, c, "_s" + std::to_string(chain));
                add(in.references, c, "_d" + std::to_string(j));
                add(in.references, d, "_c" + std::to_string(j));
            }
            expect_same(in, "chain " + std::to_string(chain) + " cycles " + std::to_string(cycles));
        }
    }
}

// The selection sort is not stable; which definition of a repeated name comes first decides
// where the references go.
TEST(Ordering, SortLeavesEqualNamesWhereTheSelectionSortLeavesThem) {
    std::vector<order::symbol_note> list;
    const char* names[] = {"b", "a", "b", "a", "c", "b", "a"};
    for (uint16_t i = 0; i < 7; ++i)
        list.push_back({2, 8, i, 0, names[i]});
    auto got = list;
    order::sort_by_name(got);
    // p=0 takes a(1), b(0) goes to 1; p=1 takes a(3), b(0) goes to 3; p=2 takes a(6), b(2)
    // goes to 6; p=3 takes b(0); p=4 takes b(5), c(4) goes to 5; p=5 takes b(2), c to 6.
    EXPECT_EQ(ids(got), (std::vector<uint16_t>{1, 3, 6, 0, 5, 2, 4}));
    EXPECT_EQ(ids(got), ids(reference::sort_by_name(list)));
}

TEST(Ordering, TwoModulesReferringToEachOtherBreakOneCycle) {
    order::referrer_graph g;
    g.referrers = {{1}, {0}};
    using K = order::event_kind;
    std::vector<order::order_event> want = {{K::CYCLE_FOUND, 0},  {K::CYCLE_MEMBER, 0},
                                            {K::CYCLE_MEMBER, 1}, {K::FORCING, 0},
                                            {K::WRITE, 0},        {K::WRITE, 1}};
    EXPECT_EQ(order::write_order(g).events, want);
}

} // namespace
