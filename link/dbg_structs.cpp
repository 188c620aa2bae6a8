#include "link/dbg_structs.h"

#include <algorithm>

#include "link/diagnostics.h"

namespace romlink {
namespace {

// The member hash that places a structure among its possible equals.
uint16_t member_hash(const struct_record& r) {
    uint16_t h = 0;
    for (const struct_member* m : r.members)
        h = static_cast<uint16_t>((3 * h) ^ static_cast<uint16_t>(m->name + m->type + m->offset));
    return h;
}

// Numbered structures are kept in 127 buckets; a new structure can only equal one in its own.
uint8_t bucket_of(const struct_record& r) {
    return static_cast<uint8_t>((member_hash(r) ^ r.name) % 127);
}

uint64_t layout_key(const struct_record& r) {
    return uint64_t(r.name) | uint64_t(r.size) << 16 | uint64_t(r.members.size() & 0xFFFF) << 32 |
           uint64_t(member_hash(r)) << 48;
}

// A member typed by a structure that is not numbered yet matches any structure.
bool same_member(const struct_member& a, const struct_member& b) {
    if (a.name != b.name || a.type != b.type || a.offset != b.offset || a.bit_field != b.bit_field)
        return false;
    if (a.bit_field) return a.bit_pos == b.bit_pos && a.bit_width == b.bit_width;
    if (a.of_type == b.of_type) return true;
    return a.of_type && b.of_type && (a.of_type->number == 0 || b.of_type->number == 0);
}

bool same_layout(const struct_record& a, const struct_record& b) {
    if (a.name != b.name || a.size != b.size || a.members.size() != b.members.size()) return false;
    for (size_t i = 0; i < a.members.size(); ++i)
        if (!same_member(*a.members[i], *b.members[i])) return false;
    return true;
}

struct_record* find_equal(struct_tables& t, const struct_record& r) {
    auto it = t.by_layout.find(layout_key(r));
    if (it == t.by_layout.end()) return nullptr;
    const uint8_t bucket = bucket_of(r);
    for (auto c = it->second.rbegin(); c != it->second.rend(); ++c)
        if ((*c)->bucket == bucket && same_layout(**c, r)) return *c;
    return nullptr;
}

uint16_t give_number(struct_tables& t, struct_record& r) {
    t.numbered.push_back(&r);
    r.number = static_cast<uint16_t>(t.numbered.size());
    r.bucket = bucket_of(r);
    t.by_layout[layout_key(r)].push_back(&r);
    t.first_by_name.emplace(r.name, &r);
    return r.number;
}

// Tag k's record gives way to the numbered structure `to`, and so do members typed by it.
uint16_t unify(struct_record*& slot, struct_record& to) {
    for (struct_member* m : slot->referrers) {
        m->of_type = &to;
        to.referrers.push_back(m);
    }
    slot->referrers.clear();
    slot = &to;
    return to.number;
}

// A numbered structure defined again keeps its number and its bucket, where a later
// structure with its new layout still finds it.
void relayout(struct_tables& t, struct_record& r, uint16_t size,
              std::vector<struct_member*> members) {
    auto& before = t.by_layout[layout_key(r)];
    before.erase(std::find(before.begin(), before.end(), &r));
    r.size = size;
    r.members = std::move(members);
    auto& after = t.by_layout[layout_key(r)];
    const auto older = [](const struct_record* a, const struct_record* b) {
        return a->number < b->number;
    };
    after.insert(std::upper_bound(after.begin(), after.end(), &r, older), &r);
}

} // namespace

void structs_begin_module(dbg_state& d) {
    d.structs.module_structs.clear();
}

void struct_tag(context& ctx, uint16_t name) {
    struct_tables& t = ctx.dbg->structs;
    if (t.module_structs.size() == MAX_MODULE_STRUCTS)
        fatal(ctx, "More than %zu struct tags in one module!", MAX_MODULE_STRUCTS);
    struct_record& r = t.records.emplace_back();
    r.name = name;
    t.module_structs.push_back(&r);
}

struct_record& module_struct(context& ctx, uint16_t k) {
    auto& ms = ctx.dbg->structs.module_structs;
    if (k < 1 || k > MAX_MODULE_STRUCTS || k > ms.size()) fatal(ctx, "Bad struct index!");
    return *ms[k - 1];
}

void struct_define(context& ctx, uint16_t k, uint16_t size, const std::vector<member_layout>& ms) {
    struct_tables& t = ctx.dbg->structs;
    struct_record& r = module_struct(ctx, k);
    std::vector<struct_member*> members;
    members.reserve(ms.size());
    for (const member_layout& l : ms) {
        struct_member& m = t.members.emplace_back();
        m.name = l.name;
        m.type = l.type;
        m.offset = l.offset;
        m.bit_field = l.bit_field;
        m.bit_pos = l.bit_pos;
        m.bit_width = l.bit_width;
        if (l.is_struct) {
            m.of_type = &module_struct(ctx, l.tag);
            m.of_type->referrers.push_back(&m);
        }
        members.push_back(&m);
    }
    if (r.number != 0) {
        relayout(t, r, size, std::move(members));
    } else {
        r.size = size;
        r.members = std::move(members);
    }
    resolve_struct(ctx, k);
}

uint16_t resolve_struct(context& ctx, uint16_t k) {
    struct_tables& t = ctx.dbg->structs;
    struct_record& r = module_struct(ctx, k);
    struct_record*& slot = t.module_structs[k - 1];
    if (r.number != 0) return r.number;
    if (!r.members.empty()) {
        if (struct_record* equal = find_equal(t, r)) return unify(slot, *equal);
    } else {
        // A tag without a definition is the earliest structure of that name, if any.
        auto it = t.first_by_name.find(r.name);
        if (it != t.first_by_name.end()) {
            slot = it->second;
            return it->second->number;
        }
    }
    return give_number(t, r);
}

} // namespace romlink
