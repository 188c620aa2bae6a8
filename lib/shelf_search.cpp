#include "lib/shelf_search.h"

#include <algorithm>

#include "lib/library.h"
#include "lib/shelf_names.h"

namespace lib::shelf {

library_index index_library(objfmt::stream& in) {
    library_index ix;
    uint64_t pos = 0;
    for (;;) {
        unsigned char raw[objfmt::MODULE_HEADER_SIZE];
        if (!in.seek(pos) || in.read(raw, sizeof raw) != sizeof raw) break;
        objfmt::module_header h;
        objfmt::decode_module_header(raw, h);
        if (h.magic == LIBRARY_MAGIC) {
            pos += DIRECTORY_BLOCK_SIZE;
            continue;
        }
        const bool searchable = objfmt::magic_accepted(h.magic, objfmt::ACCEPT_SMALL_LARGE);
        if (searchable)
            ix.modules[name_key(h.module_name)].push_back(pos);
        else
            ix.stops.push_back(pos);
        if (!objfmt::magic_accepted(h.magic, objfmt::ACCEPT_ALL)) return ix;
        if (h.module_len == 0) {
            // A search would compare this module and then step nowhere: it ends here.
            if (searchable) ix.stops.push_back(pos + 1);
            return ix;
        }
        pos += 4 * uint64_t(h.module_len);
    }
    ix.stops.push_back(pos);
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
