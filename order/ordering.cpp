#include "order/ordering.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <queue>
#include <unordered_set>

namespace order {

namespace {

using min_heap = std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>>;

// Rank of each note's name among the distinct names (0 = smallest), comparing bytes unsigned.
std::vector<uint32_t> name_ranks(const std::vector<symbol_note>& list) {
    std::vector<uint32_t> by_name(list.size());
    std::iota(by_name.begin(), by_name.end(), 0u);
    std::sort(by_name.begin(), by_name.end(),
              [&](uint32_t a, uint32_t b) { return list[a].name < list[b].name; });
    std::vector<uint32_t> rank(list.size());
    uint32_t r = 0;
    for (size_t i = 0; i < by_name.size(); ++i) {
        if (i > 0 && list[by_name[i - 1]].name != list[by_name[i]].name) ++r;
        rank[by_name[i]] = r;
    }
    return rank;
}

} // namespace

// The selection sort fills position p with the leftmost smallest name among positions p..n-1
// and moves the note that stood at p to where that one was. Names come out in rank order; the
// leftmost position of the current rank is the top of that rank's heap of positions, and the
// note that stood at p, being the leftmost of its own rank, is the top of its heap.
void sort_by_name(std::vector<symbol_note>& list) {
    const size_t n = list.size();
    if (n < 2) return;
    std::vector<uint32_t> rank = name_ranks(list);
    uint32_t rank_count = *std::max_element(rank.begin(), rank.end()) + 1;
    std::vector<min_heap> positions(rank_count);
    for (uint32_t i = 0; i < n; ++i)
        positions[rank[i]].push(i);

    uint32_t r = 0;
    for (uint32_t p = 0; p + 1 < n; ++p) {
        while (positions[r].empty())
            ++r;
        uint32_t m = positions[r].top();
        positions[r].pop();
        if (m == p) continue;
        uint32_t s = rank[p];
        positions[s].pop(); // p itself
        positions[s].push(m);
        std::swap(list[p], list[m]);
        rank[m] = s;
        rank[p] = r;
    }
}

referrer_graph join(const std::vector<symbol_note>& definitions,
                    const std::vector<symbol_note>& references, size_t item_count) {
    referrer_graph graph;
    graph.referrers.resize(item_count);
    std::unordered_set<uint64_t> recorded;
    recorded.reserve(references.size());

    size_t d = 0;
    for (size_t r = 0; r < references.size() && d < definitions.size();) {
        const symbol_note& ref = references[r];
        const symbol_note& def = definitions[d];
        int c = ref.name.compare(def.name);
        if (c > 0) {
            ++d;
            continue;
        }
        if (c == 0 && ref.item != def.item &&
            recorded.insert((uint64_t(def.item) << 32) | ref.item).second)
            graph.referrers[def.item].push_back(ref.item);
        ++r;
    }
    // Recorded referrers were appended; each list is kept front first.
    for (auto& list : graph.referrers)
        std::reverse(list.begin(), list.end());
    return graph;
}

namespace {

constexpr uint32_t NOT_ON_WALK = UINT32_MAX;

struct order_writer {
    const referrer_graph& graph;
    size_t n;
    std::vector<bool> written;
    std::vector<uint32_t> waiting_referrers; // per item: its referrers still waiting
    std::vector<std::vector<uint32_t>> refers_to;
    std::vector<size_t> first_unwritten; // per item: cursor into its referrer list
    size_t first_waiting = 0;
    min_heap ready; // waiting items with no waiting referrer, by list position
    // The cycle search's walk, kept from one search to the next (see break_cycle).
    std::vector<uint32_t> walk;
    std::vector<uint32_t> walk_pos; // per item: its index in `walk`, or NOT_ON_WALK
    order_result result;

    explicit order_writer(const referrer_graph& g)
        : graph(g), n(g.referrers.size()), written(n, false), waiting_referrers(n), refers_to(n),
          first_unwritten(n, 0), walk_pos(n, NOT_ON_WALK) {
        for (uint32_t b = 0; b < n; ++b) {
            waiting_referrers[b] = static_cast<uint32_t>(graph.referrers[b].size());
            for (uint32_t a : graph.referrers[b])
                refers_to[a].push_back(b);
            if (waiting_referrers[b] == 0) ready.push(b);
        }
    }

    void emit(event_kind kind, uint32_t item) { result.events.push_back({kind, item}); }

    // The first item of x's referrer list that is not written. Written is final, so the
    // cursor never needs to go back.
    bool next_referrer(uint32_t x, uint32_t& next) {
        const auto& list = graph.referrers[x];
        size_t& at = first_unwritten[x];
        while (at < list.size() && written[list[at]])
            ++at;
        if (at == list.size()) return false;
        next = list[at];
        return true;
    }

    // No waiting item is free of waiting referrers. Walk from the first waiting item along
    // first unwritten referrers until an item repeats: that item lies on a cycle. List the
    // cycle from there and force the item out.
    //
    // A step x -> y of the walk stays the same until y is written, and the first waiting item
    // stays first until it is written. So the walk of the previous search, cut just before its
    // first item written since, is the start of this search's walk; only the rest is walked.
    bool break_cycle(uint32_t& forced) {
        emit(event_kind::CYCLE_FOUND, 0);
        if (walk.empty()) {
            while (written[first_waiting])
                ++first_waiting;
            extend_walk(static_cast<uint32_t>(first_waiting));
        }
        uint32_t next;
        for (;;) {
            if (!next_referrer(walk.back(), next)) {
                result.failure = "error 1";
                return false;
            }
            if (walk_pos[next] != NOT_ON_WALK) break;
            extend_walk(next);
        }
        for (size_t i = walk_pos[next]; i < walk.size(); ++i)
            emit(event_kind::CYCLE_MEMBER, walk[i]);
        emit(event_kind::FORCING, next);
        forced = next;
        return true;
    }

    void extend_walk(uint32_t x) {
        walk_pos[x] = static_cast<uint32_t>(walk.size());
        walk.push_back(x);
    }

    // x is written: the walk is valid only up to the item before it.
    void cut_walk(uint32_t x) {
        uint32_t at = walk_pos[x];
        if (at == NOT_ON_WALK) return;
        for (size_t i = at; i < walk.size(); ++i)
            walk_pos[walk[i]] = NOT_ON_WALK;
        walk.resize(at);
    }

    void write(uint32_t x) {
        emit(event_kind::WRITE, x);
        written[x] = true;
        cut_walk(x);
        for (uint32_t b : refers_to[x])
            if (--waiting_referrers[b] == 0 && !written[b]) ready.push(b);
    }

    void run() {
        for (size_t count = 0; count < n; ++count) {
            uint32_t x;
            if (!ready.empty()) {
                x = ready.top();
                ready.pop();
            } else if (!break_cycle(x)) {
                return;
            }
            write(x);
        }
    }
};

} // namespace

order_result write_order(const referrer_graph& graph) {
    order_writer writer(graph);
    writer.run();
    return std::move(writer.result);
}

order_result order_of(topo_input& input) {
    sort_by_name(input.definitions);
    sort_by_name(input.references);
    return write_order(join(input.definitions, input.references, input.items.size()));
}

} // namespace order
