// A plain transcription of the orderer's algorithm as first designed: linked lists, a
// selection sort that exchanges notes, a linear search for items by file name, and a scan of
// the whole item list for every module written. Quadratic, and used only to check that the
// fast phases give exactly the same results.
#pragma once

#include <vector>

#include "order/notes.h"
#include "order/ordering.h"

namespace reference {

// Sorts a list given in list order, the way the selection sort does.
std::vector<order::symbol_note> sort_by_name(const std::vector<order::symbol_note>& list);

struct result {
    std::vector<order::symbol_note> definitions, references; // sorted
    order::referrer_graph graph;                             // after the join
    order::order_result order;
};

result order_modules(const order::topo_input& input);

} // namespace reference
