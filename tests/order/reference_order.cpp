/*
 * A linked-list model of module ordering that the ordering tests compare against. Notes are copied
 * into singly linked lists, selection-sorted by name with strcmp and merged, so that each
 * reference matching a definition makes the referring module a referrer of the defining one.
 * write_order then repeatedly writes the first waiting module whose referrers are all written, and
 * when none is free, break_cycle follows referrer links to a cycle and forces one of its modules.
 * All nodes live in deques owned by world, so the raw pointers between them stay valid as more are
 * added.
 */
#include "reference_order.h"

#include <cstring>
#include <deque>

namespace reference {

namespace {

struct symbol_node {
    symbol_node* next = nullptr;
    order::symbol_note note;
};

struct referrer;

// state is 1 while waiting, 0 once written, 2 on the current cycle walk and 3 when marked as a
// cycle member; break_cycle puts 2 and 3 back to 1.
struct item {
    item* next = nullptr;
    referrer* referrers = nullptr;
    std::string file_name;
    int state = 1;
    uint32_t index = 0;
};

struct referrer {
    referrer* next = nullptr;
    item* who = nullptr;
};

struct world {
    std::deque<symbol_node> nodes;
    std::deque<item> items;
    std::deque<referrer> referrers;
    item* head = nullptr;
    // The list always ends in a blank sentinel whose next is null, so every loop on i->next stops
    // before it.
    item* sentinel = nullptr;
    order::order_result out;

    world() {
        items.emplace_back();
        head = sentinel = &items.back();
    }

    symbol_node* build_list(const std::vector<order::symbol_note>& notes) {
        symbol_node* first = nullptr;
        // Walking the notes backward and adding each at the front leaves the list in the notes'
        // own order.
        for (size_t i = notes.size(); i-- > 0;) { // adding at the front
            nodes.push_back({first, notes[i]});
            first = &nodes.back();
        }
        return first;
    }

    // Swapping notes rather than relinking means equal names do not keep their order; strict <
    // keeps the first smallest found, and strcmp compares bytes as unsigned, so bytes above 0x7F
    // sort after letters.
    static void selection_sort(symbol_node* list) {
        for (symbol_node* p = list; p && p->next; p = p->next) {
            symbol_node* smallest = p;
            for (symbol_node* q = p->next; q; q = q->next)
                if (std::strcmp(q->note.name.c_str(), smallest->note.name.c_str()) < 0)
                    smallest = q;
            if (smallest != p) std::swap(smallest->note, p->note);
        }
    }

    // A new name fills the sentinel itself, takes index items.size() - 1 (0 for the first name)
    // and appends a fresh blank sentinel.
    item* find_or_make(const std::string& name) {
        for (item* i = head; i->next; i = i->next)
            if (i->file_name == name) return i;
        item* made = sentinel;
        made->file_name = name;
        made->index = static_cast<uint32_t>(items.size() - 1);
        items.emplace_back();
        made->next = sentinel = &items.back();
        return made;
    }

    // Makes a a referrer of b, newest first; a module referring to itself and repeated pairs are
    // dropped.
    void record(const std::string& a_name, const std::string& b_name) {
        item* a = find_or_make(a_name);
        item* b = find_or_make(b_name);
        if (a == b) return;
        for (referrer* r = b->referrers; r; r = r->next)
            if (r->who == a) return;
        referrers.push_back({b->referrers, a});
        b->referrers = &referrers.back();
    }

    // On equal names only refs advances, so every reference to a name joins the first definition
    // of it in sorted order and later definitions of that name get none.
    void join(symbol_node* defs, symbol_node* refs, const std::vector<std::string>& names) {
        while (defs && refs) {
            int c = std::strcmp(refs->note.name.c_str(), defs->note.name.c_str());
            if (c == 0) {
                record(names[refs->note.item], names[defs->note.item]);
                refs = refs->next;
            } else if (c < 0) {
                refs = refs->next;
            } else {
                defs = defs->next;
            }
        }
    }

    static referrer* first_unwritten(item* i) {
        referrer* r = i->referrers;
        while (r && r->who->state == 0)
            r = r->next;
        return r;
    }

    void emit(order::event_kind kind, item* i) { out.events.push_back({kind, i ? i->index : 0}); }

    // Marks modules 2 along first unwritten referrers until one is met again, walks that cycle
    // marking 3 and naming members, and forces where it entered. For referrers {{1},{0}}: 0 and 1
    // get 2, 0 recurs, members 0 and 1 are named and 0 is forced.
    item* break_cycle() {
        emit(order::event_kind::CYCLE_FOUND, nullptr);
        item* cur = head;
        while (cur->state != 1)
            cur = cur->next;
        while (cur->state == 1) {
            cur->state = 2;
            referrer* r = first_unwritten(cur);
            if (!r) {
                out.failure = "error 1";
                return nullptr;
            }
            cur = r->who;
        }
        while (cur->state == 2) {
            cur->state = 3;
            emit(order::event_kind::CYCLE_MEMBER, cur);
            referrer* r = first_unwritten(cur);
            if (!r) {
                out.failure = "error 2";
                return nullptr;
            }
            cur = r->who;
        }
        for (item* i = head; i->next; i = i->next)
            if (i->state != 0) i->state = 1;
        emit(order::event_kind::FORCING, cur);
        return cur;
    }

    // Each round scans from the head for the first waiting module with no waiting referrer, and
    // stops once nothing waits or break_cycle fails.
    void write_order() {
        for (;;) {
            bool waiting = false;
            item* take = nullptr;
            for (item* i = head; i->next && !take; i = i->next) {
                if (i->state != 1) continue;
                waiting = true;
                bool free = true;
                for (referrer* r = i->referrers; r; r = r->next)
                    if (r->who->state == 1) free = false;
                if (free) take = i;
            }
            if (!waiting) return;
            if (!take && !(take = break_cycle())) return;
            emit(order::event_kind::WRITE, take);
            take->state = 0;
        }
    }
};

std::vector<order::symbol_note> to_vector(symbol_node* list) {
    std::vector<order::symbol_note> v;
    for (; list; list = list->next)
        v.push_back(list->note);
    return v;
}

} // namespace

std::vector<order::symbol_note> sort_by_name(const std::vector<order::symbol_note>& list) {
    world w;
    symbol_node* first = w.build_list(list);
    world::selection_sort(first);
    return to_vector(first);
}

result order_modules(const order::topo_input& input) {
    world w;
    // Registering every file name first gives each module the index of its first appearance; join
    // finds modules by name through these.
    for (const std::string& name : input.items)
        w.find_or_make(name);
    symbol_node* defs = w.build_list(input.definitions);
    symbol_node* refs = w.build_list(input.references);
    world::selection_sort(defs);
    world::selection_sort(refs);
    w.join(defs, refs, input.items);
    w.write_order();

    result r;
    r.definitions = to_vector(defs);
    r.references = to_vector(refs);
    r.graph.referrers.resize(input.items.size());
    for (item* i = w.head; i->next; i = i->next)
        for (referrer* ref = i->referrers; ref; ref = ref->next)
            r.graph.referrers[i->index].push_back(ref->who->index);
    r.order = w.out;
    return r;
}

} // namespace reference
