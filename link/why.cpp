#include "link/why.h"

#include "host/files.h"
#include "host/paths.h"
#include "link/diagnostics.h"
#include "link/symbol_table.h"

namespace romlink {

std::string why_temp_name(const context& ctx) {
    return host::passing_name(ctx.opt.why_name);
}

void write_why_table(context& ctx) {
    if (ctx.opt.why_name.empty()) return;
    std::string text = "library\tmodule\tsymbol\tfirst referenced by\n";
    for (const library_pick& pick : ctx.library_picks) {
        std::string referrer = "-"; // none recorded: the symbol was named by an option
        const symbol_entry* e = symbol_lookup(ctx, pick.symbol);
        if (auto it = ctx.first_reference.find(e); e && it != ctx.first_reference.end())
            referrer = ctx.modules[it->second].origin;
        text += pick.library + '\t' + ctx.modules[pick.module].origin + '\t' + pick.symbol + '\t' +
                referrer + '\n';
    }
    if (!host::replace_file(ctx.opt.why_name, why_temp_name(ctx),
                            std::vector<uint8_t>(text.begin(), text.end())))
        fatal(ctx, "Error creating --why file %s!", ctx.opt.why_name.c_str());
}

} // namespace romlink
