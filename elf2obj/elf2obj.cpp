#include "elf2obj/elf2obj.h"

#include <ostream>

#include "elf2obj/elf_input.h"
#include "elf2obj/mapping.h"
#include "host/files.h"
#include "host/standard_options.h"
#include "objfmt/obj_writer.h"

namespace elf2obj {

namespace {

constexpr const char* USAGE =
    "usage: elf2obj [options] FILE ...\n"
    "Converts relocatable 68000 ELF objects (FILE.o) into object modules (FILE.r).\n"
    "  -o NAME            output name (one input only)\n"
    "  -n NAME            module name (default: the file's base name, cut to 8)\n"
    "  --pcrel            code compiled with -mpcrel -ffixed-a5: short code references and\n"
    "                     small data, reached through jump-table slots and a5\n"
    "  --magic=small|large  code model the module is marked with (default small)\n"
    "  --rodata=code|data read-only data goes with the code in ROM (default) or the data\n"
    "  --entry NAME       the program starts at global NAME\n"
    "  --weak=strong|error  weak definitions become ordinary ones (default) or are refused\n"
    "  --keep-locals      write static symbols as named local records\n"
    "  --prefix=STR       put STR before every symbol name\n"
    "  --any-cpu          accept objects not marked as 68000 code\n"
    "  -v                 report dropped sections, alignment and counts\n"
    "  --help, --version\n";

struct command_line {
    options opt;
    std::string output, module_name;
    bool verbose = false;
    std::vector<std::string> files;
};

// The options that are one word, and what each sets.
struct word_option {
    const char* word;
    void (*set)(command_line& cl);
};

constexpr word_option WORD_OPTIONS[] = {
    {"--pcrel", [](command_line& cl) { cl.opt.pcrel = true; }},
    {"--keep-locals", [](command_line& cl) { cl.opt.keep_locals = true; }},
    {"--any-cpu", [](command_line& cl) { cl.opt.any_cpu = true; }},
    {"-v", [](command_line& cl) { cl.verbose = true; }},
    {"--magic=small", [](command_line& cl) { cl.opt.magic = objfmt::MAGIC_SMALL_CODE; }},
    {"--magic=large", [](command_line& cl) { cl.opt.magic = objfmt::MAGIC_LARGE_CODE; }},
    {"--rodata=code", [](command_line& cl) { cl.opt.rodata_in_data = false; }},
    {"--rodata=data", [](command_line& cl) { cl.opt.rodata_in_data = true; }},
    {"--weak=strong", [](command_line& cl) { cl.opt.weak_is_error = false; }},
    {"--weak=error", [](command_line& cl) { cl.opt.weak_is_error = true; }},
};

// Returns false on a usage error (after saying what is wrong).
bool parse(const std::vector<std::string>& args, command_line& cl, host::console& con) {
    auto bad = [&](const std::string& what) {
        con.err << "elf2obj: " << what << "\n" << USAGE;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // "-o NAME" or "-o=NAME", and the same for -n and --entry.
        auto value_of = [&](const std::string& opt, std::string& into) {
            if (a == opt && i + 1 < args.size()) return into = args[++i], true;
            if (a.rfind(opt + "=", 0) == 0) return into = a.substr(opt.size() + 1), true;
            return false;
        };
        const word_option* w = nullptr;
        for (const word_option& o : WORD_OPTIONS)
            if (a == o.word) w = &o;
        if (w) {
            w->set(cl);
        } else if (a.rfind("--prefix=", 0) == 0) {
            cl.opt.prefix = a.substr(9);
        } else if (value_of("-n", cl.module_name)) {
            if (cl.module_name.empty() || cl.module_name.size() > 8)
                return bad("module name '" + cl.module_name + "' needs 1 to 8 characters");
        } else if (!value_of("--entry", cl.opt.entry) && !value_of("-o", cl.output)) {
            if (!a.empty() && a[0] == '-') return bad("unknown option '" + a + "'");
            cl.files.push_back(a);
        }
    }
    if (cl.files.empty()) return bad("no input file");
    if (!cl.output.empty() && cl.files.size() > 1) return bad("-o names the output of one input");
    return true;
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/foo.o" -> "dir/foo.r"; a name without ".o" gets ".r" appended.
std::string output_name(const std::string& input) {
    if (input.size() > 2 && input.compare(input.size() - 2, 2, ".o") == 0 &&
        input[input.size() - 3] != '/')
        return input.substr(0, input.size() - 2) + ".r";
    return input + ".r";
}

// The base name without its extension, cut to 8 characters.
std::string default_module_name(const std::string& input) {
    std::string base = base_name(input);
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base.substr(0, 8);
}

bool read_bytes(const std::string& path, std::vector<uint8_t>& bytes) {
    host::in_file in;
    if (!in.open(path)) return false;
    if (auto size = in.size()) bytes.reserve(size_t(*size));
    uint8_t buf[65536];
    size_t n;
    while ((n = in.read(buf, sizeof buf)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    return true;
}

// Through a temporary file and a rename: a failed run leaves an existing file as it was.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temp = path + ".elf2obj-tmp";
    host::out_file out;
    if (!out.create(temp)) return false;
    out.write(bytes.data(), bytes.size());
    if (out.close() && host::rename_file(temp, path)) return true;
    host::remove_file(temp);
    return false;
}

struct converter {
    const command_line& cl;
    host::console& con;

    bool replaces_an_input(const std::string& out) const {
        for (const std::string& f : cl.files)
            if (f == out || host::same_file(f, out)) return true;
        return false;
    }

    bool fail(const std::string& input, const std::string& what) {
        con.err << input << ": " << what << "\n";
        return false;
    }

    // The module for one input, with the report's warnings and errors printed.
    bool map_file(const std::string& input, objfmt::module_out& module, report& rep) {
        std::vector<uint8_t> bytes;
        if (!read_bytes(input, bytes)) return fail(input, host::error_text());
        options opt = cl.opt;
        opt.module_name = cl.module_name.empty() ? default_module_name(input) : cl.module_name;
        try {
            module = map_object(read_elf(bytes), opt, rep);
        } catch (const bad_input& e) {
            return fail(input, e.what());
        }
        for (const std::string& w : rep.warnings)
            con.err << input << ": warning: " << w << "\n";
        for (const std::string& e : rep.errors)
            con.err << input << ": " << e << "\n";
        return rep.errors.empty();
    }

    bool convert(const std::string& input) {
        const std::string out = cl.output.empty() ? output_name(input) : cl.output;
        if (replaces_an_input(out))
            return fail(input, "the output " + out + " would replace an input");
        objfmt::module_out module;
        report rep;
        if (!map_file(input, module, rep)) return false;
        std::vector<uint8_t> written;
        std::string why;
        if (!objfmt::write_module(module, written, why))
            return fail(input, why + ": split the source into smaller files");
        if (!write_bytes(out, written))
            return fail(input, out + ": cannot write: " + host::error_text());
        if (cl.verbose) {
            for (const std::string& n : rep.notes)
                con.out << input << ": " << n << "\n";
            con.out << input << " -> " << out << "\n";
        }
        return true;
    }
};

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"elf2obj", "", USAGE}, con)) return 0;
    command_line cl;
    if (!parse(args, cl, con)) return 1;
    converter c{cl, con};
    bool ok = true;
    for (const std::string& f : cl.files)
        ok = c.convert(f) && ok;
    return ok ? 0 : 1;
}

} // namespace elf2obj
