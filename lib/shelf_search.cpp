#include "lib/shelf_search.h"

#include <algorithm>

#include "lib/library.h"
#include "lib/shelf_names.h"

namespace lib::shelf {

library_index index_library(objfmt::stream& in) {
    library_index ix;
    member_walker walker(in);
    member m;
    while (walker.next(m)) {
        switch (m.kind) {
        case member_kind::DIRECTORY: continue;
        case member_kind::BAD: ix.stops.push_back(m.pos); return ix;
        case member_kind::MODULE: break;
        }
        const bool searchable = objfmt::magic_accepted(m.header.magic, objfmt::ACCEPT_SMALL_LARGE);
        if (searchable)
            ix.modules[name_key(m.header.module_name)].push_back(m.pos);
        else
            ix.stops.push_back(m.pos);
        if (m.header.module_len == 0) {
            // A search would compare this module and then step nowhere: it ends here.
            if (searchable) ix.stops.push_back(m.pos + 1);
            return ix;
        }
    }
    ix.stops.push_back(walker.position());
    return ix;
}

std::optional<uint64_t> search_from(const library_index& ix, const std::string& key,
                                    uint64_t from) {
    auto named = ix.modules.find(key);
    if (named == ix.modules.end()) return std::nullopt;
    auto hit = std::lower_bound(named->second.begin(), named->second.end(), from);
    if (hit == named->second.end()) return std::nullopt;
    auto stop = std::lower_bound(ix.stops.begin(), ix.stops.end(), from);
    if (stop != ix.stops.end() && *stop <= *hit) return std::nullopt;
    return *hit;
}

} // namespace lib::shelf
