// The three phases that turn the symbol lists into an order of module files:
//
//   sort_by_name   both lists by symbol name, leaving equal names in exactly the order a
//                  selection sort (first smallest name wins, exchange with the front) leaves
//                  them, because that decides which definition receives the references;
//   join           ties every reference to the first definition of its name and records that
//                  the referring module must come before the defining one;
//   write_order    repeatedly takes the first waiting module that no waiting module refers
//                  to, and breaks a cycle by forcing one of its members out.
//
// All three run in O(n log n): the sort by ranks and per-rank heaps, the join by a merge,
// the order by counts of waiting referrers and a heap of ready modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "order/notes.h"

namespace order {

void sort_by_name(std::vector<symbol_note>& list);

// referrers[b]: the modules that refer to a symbol defined in module b, each once, never b
// itself, front first (the one recorded last comes first).
struct referrer_graph {
    std::vector<std::vector<uint32_t>> referrers;
};

referrer_graph join(const std::vector<symbol_note>& definitions,
                    const std::vector<symbol_note>& references, size_t item_count);

// What writing the order produces, in sequence: module file names for the order, and the
// cycle report (cycle found, each member of the cycle, the module forced out).
enum class event_kind { WRITE, CYCLE_FOUND, CYCLE_MEMBER, FORCING };

struct order_event {
    event_kind kind = event_kind::WRITE;
    uint32_t item = 0; // unused for CYCLE_FOUND
    bool operator==(const order_event&) const = default;
};

struct order_result {
    std::vector<order_event> events;
    std::string failure; // "error 1" / "error 2" when the cycle search found no way on
};

order_result write_order(const referrer_graph& graph);

// The three phases in sequence over a finished input (topo runs them one by one to report
// its progress between them).
order_result order_of(topo_input& input);

} // namespace order
