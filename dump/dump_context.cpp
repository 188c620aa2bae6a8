#include "dump/dump_context.h"

namespace dump {

unsigned struct_tags::enter(const std::string& name) {
    ++count;
    // A tag beyond the table or the name pool keeps its number; its name shows as "?".
    if (count <= MAX_TAGS && pool_used + name.size() + 1 <= TAG_POOL_BYTES) {
        names.resize(count - 1, "?");
        names.push_back(name);
        pool_used += name.size() + 1;
    }
    return count;
}

const char* struct_tags::name_of(unsigned tag) const {
    if (tag == 0 || tag > names.size()) return "?";
    return names[tag - 1].c_str();
}

uint16_t& dump_context::counter() {
    switch (place) {
    case place_kind::CODE: return code_counter;
    case place_kind::DATA: return data_counter;
    case place_kind::COMMON: return common_counter;
    }
    return common_counter;
}

const char* dump_context::global_name(unsigned n) const {
    return n < symbols.named.size() ? symbols.named[n].name.c_str() : "?";
}

} // namespace dump
