// A linker context set up as a run starts it, for tests of single phases.
#pragma once

#include <sstream>

#include "link/context.h"
#include "link/pass1.h"
#include "link/symbol_table.h"

namespace link_test {

struct unit_link {
    std::ostringstream out, err;
    host::console con{out, err, false};
    romlink::context ctx{con};
    unit_link() {
        romlink::symbol_table_init(ctx);
        romlink::symtab_init(ctx);
        romlink::predefine_symbols(ctx);
    }
    // Names in list order between `from` and `to` (both excluded).
    static std::string names(const romlink::symbol_entry* from, const romlink::symbol_entry* to) {
        std::string s;
        for (auto* e = from->next; e && e != to; e = e->next)
            s += std::string(romlink::entry_name(*e)) + " ";
        return s;
    }
};

} // namespace link_test
