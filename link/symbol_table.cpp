#include "link/symbol_table.h"

#include "link/arithmetic.h"
#include "link/diagnostics.h"

namespace romlink {

uint8_t symbol_hash(std::string_view text) {
    uint8_t h = 0;
    for (unsigned char c : text) {
        uint8_t rotated = static_cast<uint8_t>((h << 1) | (h >> 7));
        uint8_t lower = static_cast<uint8_t>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
        h = rotated ^ lower;
    }
    return h;
}

namespace {

void init_list(symbol_list& list, uint8_t kind) {
    list.head = symbol_entry{};
    list.tail = symbol_entry{};
    list.head.kind = list.tail.kind = kind;
    list.head.next = &list.tail;
    list.tail.prev = &list.head;
}

name_record* new_name(context& ctx, std::string_view text) {
    auto& t = ctx.symtab;
    name_record& r = t.names.emplace_back();
    r.text = std::string(text);
    r.number = static_cast<uint16_t>(t.names.size());
    r.bucket = symbol_hash(text);
    t.by_text[r.text] = &r; // the newest record of a text is the one a bucket walk meets first
    return &r;
}

} // namespace

void symbol_table_init(context& ctx) {
    init_list(ctx.symtab.abs_list, objfmt::KIND_AB);
    init_list(ctx.symtab.undef_list, objfmt::KIND_UN);
    index_list(ctx, &ctx.symtab.abs_list.tail);
}

symbol_entry* symbol_lookup(context& ctx, std::string_view text) {
    auto it = ctx.symtab.by_text.find(text);
    return it == ctx.symtab.by_text.end() ? nullptr : it->second->entry;
}

symbol_entry* symbol_create(context& ctx, std::string_view text) {
    name_record* r = new_name(ctx, text);
    symbol_entry& e = ctx.symtab.entries.emplace_back();
    e.name = r;
    r->entry = &e;
    return &e;
}

uint16_t name_number(context& ctx, std::string_view text) {
    auto it = ctx.symtab.by_text.find(text);
    if (it != ctx.symtab.by_text.end()) return it->second->number;
    return new_name(ctx, text)->number;
}

const char* entry_name(const symbol_entry& e) {
    return e.name ? e.name->text.c_str() : "";
}

namespace {

void link_after(symbol_entry* entry, symbol_entry* p) {
    entry->next = p->next;
    p->next->prev = entry;
    p->next = entry;
    entry->prev = p;
}

void retire_index(list_index& index) {
    index.valid = false;
    for (auto& [value, e] : index.by_value)
        e->indexed_in = nullptr;
    index.by_value.clear();
}

} // namespace

void symbol_insert_sorted(symbol_entry* entry, symbol_entry* tail) {
    list_index* index = tail->tail_of;
    if (index && index->valid && entry->kind != objfmt::KIND_UN) {
        // In a list in value order, walking back from the tail stops after the last entry
        // whose value is not above the new one: the entry goes before the first one above it.
        auto above = index->by_value.upper_bound(entry->value);
        symbol_entry* successor = above == index->by_value.end() ? tail : above->second;
        link_after(entry, successor->prev);
        entry->index_pos = index->by_value.insert(above, {entry->value, entry});
        entry->indexed_in = index;
        return;
    }
    symbol_entry* p = tail;
    for (;;) {
        p = p->prev;
        if (entry->value >= p->value || p->prev == nullptr || entry->kind == objfmt::KIND_UN) break;
    }
    link_after(entry, p);
    if (index && index->valid) retire_index(*index); // an undefined kind breaks value order
}

void symbol_unlink(symbol_entry* entry) {
    if (entry->prev) entry->prev->next = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    entry->next = entry->prev = nullptr;
    if (entry->indexed_in) {
        entry->indexed_in->by_value.erase(entry->index_pos);
        entry->indexed_in = nullptr;
    }
}

void index_list(context& ctx, symbol_entry* tail) {
    tail->tail_of = &ctx.symtab.indexes.emplace_back();
}

void set_value_in_place(symbol_entry* entry, int32_t value) {
    entry->value = value;
    list_index* index = entry->indexed_in;
    if (!index) return;
    index->by_value.erase(entry->index_pos);
    const symbol_entry* before = entry->prev;
    const symbol_entry* after = entry->next;
    const bool in_order = (!before || !before->prev || before->value <= value) &&
                          (!after || !after->next || value <= after->value);
    if (!in_order) {
        entry->indexed_in = nullptr;
        retire_index(*index);
        return;
    }
    auto hint = (after && after->next && after->indexed_in == index) ? after->index_pos
                                                                     : index->by_value.end();
    entry->index_pos = index->by_value.insert(hint, {value, entry});
}

void predefine_symbols(context& ctx) {
    struct {
        const char* name;
        int32_t value;
    } const predefined[] = {{"STKSIZ", 0x2000}, {"_Storg_", 0}};
    for (const auto& p : predefined) {
        symbol_entry* e = symbol_lookup(ctx, p.name);
        if (!e) e = symbol_create(ctx, p.name);
        e->value = p.value;
        e->kind = objfmt::KIND_AB;
        e->hunk = ABS_HUNK;
        symbol_insert_sorted(e, &ctx.symtab.abs_list.tail);
    }
}

void report_undefined(context& ctx) {
    symbol_list& undef = ctx.symtab.undef_list;
    hunk& udata = ctx.hunks[UDATA_HUNK];
    while (undef.head.next != &undef.tail) {
        symbol_entry* e = undef.head.next;
        symbol_unlink(e);
        if (e->value != 0) {
            // A common block: placed at the end of the uninitialised data, an even-sized one
            // at an even offset.
            int32_t size = e->value;
            int32_t o = udata.size;
            if ((o & 1) && !(size & 1)) ++o;
            e->kind = objfmt::KIND_BS;
            e->hunk = UDATA_HUNK;
            e->value = o;
            udata.size = add32(o, size);
            symbol_insert_sorted(e, udata.end_sym);
        } else {
            error(ctx, "Undefined symbol: %s", entry_name(*e));
        }
    }
    for (symbol_entry* e = ctx.symtab.abs_list.head.next; e != &ctx.symtab.abs_list.tail;
         e = e->next)
        e->flags &= static_cast<uint8_t>(~SYM_SLOT_FLAGS);
}

} // namespace romlink
