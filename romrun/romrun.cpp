#include "romrun/romrun.h"

#include <ostream>

#include "host/files.h"
#include "host/print.h"
#include "host/standard_options.h"
#include "romrun/debugger.h"
#include "romrun/exit_status.h"
#include "romrun/session.h"

namespace romrun {

namespace {

constexpr const char* USAGE =
    "usage: romrun [options] ROM-FILES...\n"
    "  --rom-base ADDRESS       CPU address of the ROM's first byte (default: from the files)\n"
    "  --chip-size KB           size of each chip, as motgen -p (needed for several chips)\n"
    "  --ram BASE:SIZE          a RAM region (repeatable; SIZE may end in K or M)\n"
    "  --ram-fill HH            the byte RAM holds at power-up (default A5)\n"
    "  --console ADDRESS        the console: bytes written go to the standard output,\n"
    "                           bytes read come from the input\n"
    "  --input FILE             the console's input (default: the standard input)\n"
    "  --exit ADDRESS           the exit register: a long written ends the run\n"
    "  --timer LEVEL:N          an interrupt at LEVEL (1-7) every N instructions\n"
    "  -s FILE.sym              the link's symbol listing: names in options and reports\n"
    "  --rom-writes=fault|ignore  a write to ROM is a bus error (default) or ignored\n"
    "  --stop-on-fault          end the run at a fault instead of taking its vector\n"
    "  --max-instructions N     end the run after N instructions (default 1000000000; 0: none)\n"
    "  --seconds S              end the run after S seconds\n"
    "  --steps N                run N instructions, then end with status 0\n"
    "  --load-state FILE        start from a saved state instead of reset\n"
    "  --save-state FILE        write the registers and RAM at the end of the run\n"
    "  --dump ADDRESS:SIZE      print memory after the run (repeatable)\n"
    "  -v                       report how the run ended, the registers and the RAM written\n"
    "  --trace[=FILE]           one line per instruction (to the error output or FILE), and\n"
    "                           a report at a fault or halt\n"
    "  --gdb PORT               wait for gdb on 127.0.0.1:PORT before reset, then serve it\n"
    "exit status: the exit register's value; 123 stopped, 124 limit reached,\n"
    "125 halted or faulted, 2 usage or file error\n";

// The state file and the trace may not take the place of any file the run reads, nor of
// each other.
void refuse_output_over_inputs(const settings& s) {
    std::vector<std::string> inputs = s.rom_files;
    for (const std::optional<std::string>& f : {s.symbols, s.load_state})
        if (f) inputs.push_back(*f);
    if (s.input != "-") inputs.push_back(s.input);
    auto check = [&](const std::string& option, const std::string& out) {
        if (host::names_one_of(out, inputs))
            throw usage_error{option + " " + out + " would replace an input file"};
        if (!host::may_replace(out))
            throw usage_error{option + " " + out + " cannot be replaced by a plain file"};
        inputs.push_back(out);
    };
    if (s.save_state) check("--save-state", *s.save_state);
    if (s.trace && !s.trace->empty()) check("--trace", *s.trace);
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"romrun", "", USAGE}, con)) return 0;
    try {
        settings opts = parse_command_line(args);
        refuse_output_over_inputs(opts);
        session s(con, std::move(opts));

        // The board as the options describe it: ROM, RAM, devices, all apart.
        build_board(s);
        // The debugger attaches before reset, so that it sees the first instruction.
        if (s.opts.gdb_port) attach_debugger(s);
        // From reset (the vectors checked) or from the saved state.
        if (s.opts.trace) open_trace(s);
        outcome o{ending::halted, STATUS_FAULT};
        if (start(s)) {
            o = run_board(s);
            if (s.trace && (o.how == ending::fault || o.how == ending::halted))
                report_ending_fault(s, o.how == ending::halted);
        }
        con.out.flush();
        if (s.trace) close_trace(s);
        if (s.gdb) end_debugging(s, o);

        if (s.opts.verbose) report(s, o);
        print_dumps(s);
        if (s.opts.save_state) save_state(s);
        return o.status;
    } catch (const usage_error& e) {
        con.out.flush();
        con.err << "romrun: " << e.message << '\n';
        return STATUS_USAGE;
    }
}

} // namespace romrun
