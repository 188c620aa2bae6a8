#include <cstdarg>
#include <exception>

#include "host/print.h"
#include "host/standard_options.h"
#include "lib/shelf.h"
#include "lib/shelf_context.h"
#include "lib/shelf_files.h"
#include "lib/shelf_options.h"
#include "lib/shelf_pass.h"

namespace lib::shelf {

void print_banner(context& cx) {
    if (cx.banner != banner_state::DUE) return;
    host::print(cx.con.out, "%s", BANNER);
    cx.banner = banner_state::PRINTED;
}

void fatal(context& cx, const char* fmt, ...) {
    print_banner(cx);
    va_list ap;
    va_start(ap, fmt);
    host::vprint(cx.con.out, fmt, ap);
    va_end(ap);
    throw run_stop{1};
}

void verbose(context& cx, const char* fmt, ...) {
    if (!cx.flags.opt_verbose) return;
    va_list ap;
    va_start(ap, fmt);
    host::vprint(cx.con.out, fmt, ap);
    va_end(ap);
}

namespace {

// The main sequence of a run. Nothing before the end of the run touches the named library.
int run_steps(context& cx, const std::vector<std::string>& args) {
    if (args.empty()) print_help(cx);
    read_options(cx);
    print_banner(cx);
    if (open_library_files(cx) == after_open::DONE) return 0;
    collect_names(cx);
    editing_pass(cx);
    end_of_pass(cx);
    end_of_run(cx);
    return 0;
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"shelf", BANNER, help_text(true)}, con)) return 0;
    context cx(args, con);
    try {
        return run_steps(cx, args);
    } catch (const run_stop& stop) {
        discard_temp(cx);
        return stop.status;
    } catch (const std::exception& e) {
        host::print(con.out, "shelf: %s\n", e.what());
        discard_temp(cx);
        return 1;
    }
}

} // namespace lib::shelf
