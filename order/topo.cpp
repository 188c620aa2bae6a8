#include "order/topo.h"

#include <new>
#include <ostream>

#include "host/paths.h"
#include "host/print.h"
#include "host/standard_options.h"
#include "order/order_output.h"
#include "order/ordering.h"
#include "order/read_modules.h"

namespace order {

namespace {

constexpr const char* USAGE = "usage: topo [-v] [infile [outfile]]";
constexpr const char* BANNER = "topo 3.6a 1-30-88\n";
constexpr const char* OPTIONS =
    "  -v       print the progress (only as the first word)\n"
    "  infile   the object file names to order (default: standard input)\n"
    "  outfile  where the order goes (default: standard output)\n";

struct topo_run {
    explicit topo_run(host::console& c) : con(c) {}

    host::console& con;
    bool verbose = false;
    std::vector<std::string> files; // infile, then outfile, when named
    topo_input input;

    void progress(const char* text) {
        if (verbose) con.err << text;
    }

    void read_list() {
        host::text_reader list;
        std::string list_name = files.empty() ? host::standard_input_name() : files[0];
        if (!list.open(list_name)) throw read_failure{"Error opening ", list_name};
        progress("reading...\n");
        module_reader reader(input);
        for_each_word(list, [&](const std::string& file_name) {
            if (verbose) host::print(con.err, "\t%s\n", file_name.c_str());
            reader.read_file(file_name);
        });
        list.close();
        reader.finish();
    }

    // Cycle reports go to the error output, so the order itself names every file once and
    // stays a valid librarian list file.
    void replay(const order_result& result, order_output& out) {
        for (const order_event& e : result.events) {
            switch (e.kind) {
            case event_kind::WRITE: out.write_line(input.items[e.item]); break;
            case event_kind::CYCLE_FOUND:
                con.err << "cycle found...";
                con.err.flush();
                break;
            case event_kind::CYCLE_MEMBER:
                host::print(con.err, "%s\n", input.items[e.item].c_str());
                break;
            case event_kind::FORCING:
                host::print(con.err, "forcing \"%s\" out\n", input.items[e.item].c_str());
                break;
            }
        }
    }

    int fail(const std::string& message, const std::string& file = "") {
        host::print(con.err, "%s%s\n", message.c_str(), file.c_str());
        return 1;
    }

    int order_modules() {
        try {
            read_list();
        } catch (const read_failure& f) {
            return fail(f.message, f.file);
        }

        progress("sorting...\n");
        sort_by_name(input.definitions);
        sort_by_name(input.references);

        progress("joining...\n");
        referrer_graph graph = join(input.definitions, input.references, input.items.size());

        // The outfile is created only now, so it may name the input list itself; never a
        // module file, which the order would replace.
        order_output out(con.out);
        const bool to_file = files.size() > 1;
        if (to_file && host::output_names_one_of(files[1], input.items))
            return fail("Output file would replace a module file: ", files[1]);
        if (to_file && !out.create(files[1])) return fail("Error creating ", files[1]);
        progress("dumping...\n");
        order_result result = write_order(graph);
        replay(result, out);
        if (!result.failure.empty()) return fail(result.failure);
        if (!out.finish()) return fail("Error writing ", files[1]);
        return 0;
    }
};

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    std::string help = std::string(USAGE) + "\n" + OPTIONS;
    if (host::answer_standard_option(args, {"topo", BANNER, help}, con)) return 0;
    if (args.size() > 3) {
        host::print(con.err, "%s\n", USAGE);
        return 1;
    }
    con.err << BANNER;

    topo_run r(con);
    size_t at = 0;
    if (!args.empty() && (args[0] == "-v" || args[0] == "-V")) {
        r.verbose = true;
        at = 1;
    }
    for (size_t i = at; i < args.size() && i < at + 2; ++i)
        r.files.push_back(args[i]);
    try {
        return r.order_modules();
    } catch (const std::bad_alloc&) {
        return r.fail("Error - out of space.");
    }
}

} // namespace order
