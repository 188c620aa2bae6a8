#include "link/debug_file.h"

#include "link/diagnostics.h"
#include "link/pass2.h"

namespace romlink {

void dbg_begin_module(context&, const loaded_module&) {}

void dbg_take_item(context& ctx, const loaded_module& m, const objfmt::debug_item& item) {
    // Names are read into 256-character buffers, with or without -g.
    bool cut = item.name_cut;
    for (const auto& member : item.members)
        cut = cut || member.name_cut;
    if (cut) fatal(ctx, "Symbol name too long.");
    // A global's type may only be given for a global symbol, with or without -g.
    if (item.code == objfmt::DBG_GLOBAL) {
        const auto& named = m.entry->named;
        if (item.number >= named.size() || !(named[item.number].hunk_word & HUNK_WORD_ENTRY))
            fatal(ctx, "Bad symbol typing info. %d", item.number);
    }
}

void dbg_take_line(context&, const loaded_module&) {}

void dbg_finish(context&) {}

} // namespace romlink
