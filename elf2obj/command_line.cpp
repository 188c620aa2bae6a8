/*
 * Turns elf2obj's argument list into a command_line. Each argument is tried first against the
 * table of one-word options, then against the options that take a value; anything else the
 * arguments reader takes for an option is refused, and the rest are input files. Every fault is
 * thrown as elfkit::usage_error inside the loop and caught once at the end, so the caller gets
 * either a complete command_line or, in `error`, the first fault met.
 */
#include "elf2obj/command_line.h"

#include "elfkit/arguments.h"

namespace elf2obj {

// run prints this after any usage error; its option list follows WORD_OPTIONS and the value
// options read in parse_command_line.
const char* const USAGE =
    "usage: elf2obj [options] FILE ...\n"
    "Converts relocatable 68000 ELF objects (FILE.o) into object modules (FILE.r), and\n"
    "archives of them (libNAME.a) into libraries (NAME.lib) in dependency order.\n"
    "  -o NAME            output name (one input only)\n"
    "  -n NAME            module name (default: the file's base name, cut to 8; not for\n"
    "                     archives)\n"
    "  --pcrel            code compiled with -mpcrel -ffixed-a5: short code references and\n"
    "                     small data, reached through jump-table slots and a5\n"
    "  --magic=small|large  code model the module is marked with (default small)\n"
    "  --rodata=code|data read-only data goes with the code in ROM (default) or the data\n"
    "  --entry NAME       the program starts at global NAME\n"
    "  --weak=strong      weak definitions become ordinary ones (default: refused, but for\n"
    "                     a library member that defines nothing else; --weak=error: always)\n"
    "  --align=even       accept alignment beyond 2 at an even address (default: refused)\n"
    "  --keep-locals      write static symbols as named local records\n"
    "  --prefix=STR       put STR before every symbol name\n"
    "  --any-cpu          accept objects not marked as 68000 code\n"
    "  -v                 report dropped sections, alignment and counts\n"
    "  --help, --version\n";

namespace {

// The options that are one word, and what each sets.
struct word_option {
    const char* word;
    void (*set)(command_line& cl);
};

// Each entry only assigns, so a later option of one family overrides an earlier one:
// "--magic=small --magic=large" leaves MAGIC_LARGE_CODE.
constexpr word_option WORD_OPTIONS[] = {
    {"--pcrel", [](command_line& cl) { cl.opt.pcrel = true; }},
    {"--keep-locals", [](command_line& cl) { cl.opt.keep_locals = true; }},
    {"--align=even", [](command_line& cl) { cl.opt.even_alignment = true; }},
    {"--any-cpu", [](command_line& cl) { cl.opt.any_cpu = true; }},
    {"-v", [](command_line& cl) { cl.verbose = true; }},
    {"--magic=small", [](command_line& cl) { cl.opt.magic = objfmt::MAGIC_SMALL_CODE; }},
    {"--magic=large", [](command_line& cl) { cl.opt.magic = objfmt::MAGIC_LARGE_CODE; }},
    {"--rodata=code", [](command_line& cl) { cl.opt.rodata_in_data = false; }},
    {"--rodata=data", [](command_line& cl) { cl.opt.rodata_in_data = true; }},
    {"--weak=strong", [](command_line& cl) { cl.opt.weak = weak_rule::STRONG; }},
    {"--weak=error", [](command_line& cl) { cl.opt.weak = weak_rule::ERROR; }},
};

} // namespace

std::optional<command_line> parse_command_line(const std::vector<std::string>& args,
                                               std::string& error) {
    using elfkit::usage_error;
    command_line cl;
    try {
        for (elfkit::arguments a(args); !a.done(); a.next()) {
            const word_option* w = nullptr;
            // The whole table is scanned and the last match kept; the words are all distinct, so
            // at most one matches.
            for (const word_option& o : WORD_OPTIONS)
                if (a.is(o.word)) w = &o;
            if (w) {
                w->set(cl);
            } else if (a.value_of("-n", cl.module_name)) {
                // The module name is checked as soon as it is read, and a bad one stops the parse:
                // "-n longname9" (9 characters) and an empty "-n=" are both refused.
                if (cl.module_name.empty() || cl.module_name.size() > 8)
                    throw usage_error{"module name '" + cl.module_name +
                                      "' needs 1 to 8 characters"};
            } else if (a.value_of("--prefix", cl.opt.prefix) ||
                       a.value_of("--entry", cl.opt.entry) || a.value_of("-o", cl.output)) {
                // the value is all they take
            } else if (a.is_option()) {
                // Reached only by an option-like argument that neither the table nor the value
                // options claimed, such as "--magic=tiny".
                throw usage_error{"unknown option '" + a.current() + "'"};
            } else {
                // Files keep their command-line order, which is the order run converts them in.
                cl.files.push_back(a.current());
            }
        }
        // Checked after every argument is read, so a line of options alone fails here rather than
        // inside the loop.
        if (cl.files.empty()) throw usage_error{"no input file"};
        // Two inputs would be written under the one -o name; a single input with -o is accepted.
        if (!cl.output.empty() && cl.files.size() > 1)
            throw usage_error{"-o names the output of one input"};
    } catch (const usage_error& e) {
        // Only usage_error is caught here; no partly filled command_line escapes.
        error = e.what;
        return std::nullopt;
    }
    return cl;
}

} // namespace elf2obj
