#include "symlist/symlist.h"

#include <ostream>

#include "host/files.h"
#include "host/print.h"
#include "host/standard_options.h"
#include "symlist/listing.h"

namespace symlist {

namespace {

constexpr const char* USAGE = "usage: symlist [-s -o -l] objfile ...\n";
constexpr const char* OPTIONS =
    "  -l  long form: one symbol a line, whole names, segment or group and class numbers\n"
    "  -n  no size lines and no totals\n"
    "  -o  begin every symbol line with file(module):\n"
    "  -s  no symbols: size lines only\n"
    "An option acts on the files named after it; * and ? in a name match files.\n";

// Letters of an option word in order; any other character ends the word.
void set_options(const std::string& word, options& opts) {
    for (size_t i = 1; i < word.size(); ++i) {
        switch (word[i]) {
        case 'l':
        case 'L': opts.long_form = true; break;
        case 'n':
        case 'N': opts.no_sizes = true; break;
        case 'o':
        case 'O': opts.file_prefix = true; break;
        case 's':
        case 'S': opts.no_symbols = true; break;
        default: return;
        }
    }
}

void print_totals(const totals& sums, std::ostream& out) {
    // The sums are 32-bit numbers shown signed, the combined total also in hex.
    uint32_t total = sums.code + sums.data + sums.udata;
    host::print(out, "Totals Code: %ld Data: %ld Udata: %ld  total: %ld (0x%lx)\n",
                static_cast<long>(static_cast<int32_t>(sums.code)),
                static_cast<long>(static_cast<int32_t>(sums.data)),
                static_cast<long>(static_cast<int32_t>(sums.udata)),
                static_cast<long>(static_cast<int32_t>(total)), static_cast<unsigned long>(total));
}

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    std::string help = std::string(USAGE) + OPTIONS;
    if (host::answer_standard_option(args, {"symlist", {}, help}, con)) return 0;
    if (args.empty()) {
        con.out << USAGE;
        return 4;
    }
    options opts;
    totals sums;
    for (const std::string& word : args) {
        if (!word.empty() && word[0] == '-') {
            set_options(word, opts);
        } else if (host::has_wildcards(word)) {
            // Matches are named as the directory stores them: names here are case-sensitive.
            for (const std::string& name : host::expand_pattern(word))
                list_file(name, opts, sums, con.out);
        } else {
            list_file(word, opts, sums, con.out);
        }
    }
    if (!opts.no_sizes && sums.modules > 1) print_totals(sums, con.out);
    return 0;
}

} // namespace symlist
