#include "link/driver.h"

#include <new>

#include "host/files.h"
#include "host/standard_options.h"
#include "imgfmt/image_format.h"
#include "link/command_line.h"
#include "link/context.h"
#include "link/dbg_state.h"
#include "link/diagnostics.h"
#include "link/image.h"
#include "link/input_files.h"
#include "link/layout.h"
#include "link/map.h"
#include "link/pass1.h"
#include "link/pass2.h"
#include "link/rom_budget.h"
#include "link/rom_checksum.h"
#include "link/symbol_table.h"
#include "link/why.h"

namespace romlink {

context::context(host::console& con) {
    diag.con = &con;
    for (int& h : overlay_table)
        h = -1;
}

context::~context() = default;

namespace {

// Before anything is written: neither the image nor the listing (nor the names they are
// written under) may replace an input, the listing may not replace the image, and neither
// may take the place of a directory or a device.
void refuse_outputs_over_inputs(context& ctx) {
    const std::string& image = ctx.opt.output_name;
    std::vector<std::string> outputs{image, image_temp_name(ctx)};
    if (ctx.opt.want_sym)
        outputs.insert(outputs.end(), {listing_name(ctx), listing_temp_name(ctx)});
    if (!ctx.opt.why_name.empty())
        outputs.insert(outputs.end(), {ctx.opt.why_name, why_temp_name(ctx)});
    for (const std::string& name : outputs)
        if (host::names_one_of(name, ctx.input_files))
            fatal(ctx, "Output file <%s> is one of the input files!", name.c_str());
    if (ctx.opt.want_sym) {
        const std::string listing = listing_name(ctx);
        if (host::names_one_of(listing, {image}))
            fatal(ctx, "Symbol listing file %s would replace the output image!", listing.c_str());
        if (!host::may_replace(listing)) fatal(ctx, "Error creating symbol listing file!");
    }
    // A name the image could not take (a directory, a device) is refused before anything is
    // written, the listing included.
    if (!host::may_replace(image))
        fatal(ctx, "Cannot create output file: %s", ctx.opt.output_name.c_str());
}

// A file that begins with an image's magic word (a 28- or 36-byte header).
bool holds_an_image(const std::string& name) {
    host::in_file in;
    if (!in.open(name)) return false;
    const int hi = in.get(), lo = in.get();
    if (hi < 0 || lo < 0) return false;
    const auto magic = static_cast<uint16_t>(hi << 8 | lo);
    return magic == imgfmt::IMAGE_MAGIC || magic == imgfmt::IMAGE_MAGIC_BASES;
}

// After a fatal error: the unfinished image is removed, and so is an earlier image of the
// output's name, which must not look like the product of this link. Any other file of that
// name (an input not yet opened, say) is left alone.
void remove_output(context& ctx) {
    image_abandon(ctx);
    const std::string& name = ctx.opt.output_name;
    if (!name.empty() && host::is_regular_file(name) &&
        !host::names_one_of(name, ctx.input_files) && holds_an_image(name))
        host::remove_file(name);
}

int link_phases(context& ctx, const std::vector<std::string>& args) {
    message(ctx, "%s", BANNER);

    // The symbol table starts with the three fixed hunks and the two symbols the options
    // +s and +j set.
    symbol_table_init(ctx);
    symtab_init(ctx);
    predefine_symbols(ctx);

    // Arguments left to right; pass 1 reads each file the moment it is named.
    process_arguments(ctx, args);
    status(ctx, "%s", "");
    if (ctx.opt.first_input.empty()) fatal(ctx, "No input given!");
    refuse_outputs_over_inputs(ctx);

    // What is still undefined is an error, unless it is a common.
    report_undefined(ctx);
    apply_defaults(ctx);

    // Addresses for every hunk and symbol, then the reports on them: a ROM that overflows its
    // budget is a counted error, so no image is written for it.
    layout(ctx);
    report_layout(ctx);
    check_rom_budget(ctx);
    check_checksums(ctx);
    write_why_table(ctx);
    dump_hunks(ctx);
    if (ctx.diag.error_count != 0) {
        // Printed again on purpose: the map after the layout, and once more before the exit,
        // as after a complete link.
        dump_hunks(ctx);
        return exit_status(ctx);
    }

    // The image: start stub, the modules' bytes, the jump table, and the header last (its
    // magic is zeroed when pass 2 counted errors).
    image_create(ctx);
    write_start_stub(ctx);
    run_pass2(ctx);
    write_jump_table(ctx);
    write_image_header(ctx);
    store_checksums(ctx);
    image_close(ctx);
    status(ctx, "%s", "");
    dump_hunks(ctx);
    return exit_status(ctx);
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"romlink", BANNER, USAGE}, con)) return 0;
    context ctx(con);
    try {
        try {
            return link_phases(ctx, args);
        } catch (const std::bad_alloc&) {
            fatal(ctx, "No memory!!");
        }
    } catch (const fatal_exit&) {
        remove_output(ctx);
        con.out.flush();
        return FATAL_STATUS;
    }
}

} // namespace romlink
