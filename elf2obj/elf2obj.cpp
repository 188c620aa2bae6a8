#include "elf2obj/elf2obj.h"

#include <map>
#include <ostream>

#include "elf2obj/archive_input.h"
#include "elf2obj/elf_input.h"
#include "elf2obj/mapping.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/staged_file.h"
#include "host/standard_options.h"
#include "lib/library_writer.h"
#include "objfmt/obj_writer.h"
#include "order/ordering.h"
#include "order/read_modules.h"

namespace elf2obj {

namespace {

constexpr const char* USAGE =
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

// An output under a temporary name beside its own until it is whole: a failed run leaves an
// existing file as it was, and no temporary file.
struct staged_output {
    host::staged_file staged;
    host::out_file file;

    bool create(const std::string& name) {
        return staged.create(name) && file.open_descriptor(staged.descriptor());
    }
    bool commit() { return file.close() && staged.commit(false); }
};

struct converter {
    const command_line& cl;
    host::console& con;

    // The output may take its name: it replaces no input, nor a device or a directory.
    bool may_write(const std::string& input, const std::string& out) {
        if (host::names_one_of(out, cl.files))
            return fail(input, "the output " + out + " would replace an input");
        if (!host::may_replace(out)) return fail(input, out + ": " + host::NOT_REPLACEABLE);
        return true;
    }

    bool fail(const std::string& input, const std::string& what) {
        con.err << input << ": " << what << "\n";
        return false;
    }

    // The module for one input, with the report's warnings and errors printed.
    // `input` names the object in messages ("lib.a(member.o)" for a member).
    bool map_bytes(const std::string& input, const std::vector<uint8_t>& bytes,
                   const std::string& module_name, bool library_member, objfmt::module_out& module,
                   report& rep) {
        options opt = cl.opt;
        opt.module_name = module_name;
        opt.library_member = library_member;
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
        std::vector<uint8_t> bytes;
        if (host::read_whole_file(input, UINT64_MAX, bytes) != host::whole_read::OK)
            return fail(input, host::error_text());
        if (is_archive(bytes)) return convert_archive(input, bytes);
        const std::string out = cl.output.empty() ? host::elf_object_output_name(input) : cl.output;
        if (!may_write(input, out)) return false;
        objfmt::module_out module;
        report rep;
        const std::string name =
            cl.module_name.empty() ? host::elf_module_name(input) : cl.module_name;
        if (!map_bytes(input, bytes, name, false, module, rep)) return false;
        std::vector<uint8_t> written;
        std::string why;
        if (!objfmt::write_module(module, written, why))
            return fail(input, why + ": split the source into smaller files");
        staged_output file;
        if (!file.create(out) || !file.file.write(written.data(), written.size()) || !file.commit())
            return fail(input, out + ": cannot write: " + host::error_text());
        if (cl.verbose) {
            for (const std::string& n : rep.notes)
                con.out << input << ": " << n << "\n";
            con.out << input << " -> " << out << "\n";
        }
        return true;
    }

    // ---- archives ----

    struct converted {
        std::string label; // "lib.a(member.o)"
        std::string member;
        std::vector<uint8_t> bytes; // the written module
        report rep;
    };

    // Every member converted (all of them reported before giving up), each named by its
    // member name cut to 8; two members whose names meet there are refused.
    bool convert_members(const std::string& input, const std::vector<uint8_t>& archive,
                         std::vector<converted>& modules) {
        std::vector<archive_member> members;
        try {
            members = read_archive(archive);
        } catch (const bad_input& e) {
            return fail(input, e.what());
        }
        if (members.empty()) return fail(input, "the archive holds no objects");
        bool ok = true;
        std::map<std::string, std::string> by_module_name;
        for (const archive_member& m : members) {
            const std::string name = host::elf_module_name(m.name);
            auto [at, fresh] = by_module_name.try_emplace(name, m.name);
            if (!fresh) {
                ok = fail(input, "members " + at->second + " and " + m.name +
                                     " both have the module name '" + name + "'");
                continue;
            }
            converted c{input + "(" + m.name + ")", m.name, {}, {}};
            objfmt::module_out module;
            if (!map_bytes(c.label, m.bytes, name, true, module, c.rep)) {
                ok = false;
                continue;
            }
            std::string why;
            if (!objfmt::write_module(module, c.bytes, why)) {
                ok = fail(c.label, why + ": split the source into smaller files");
                continue;
            }
            modules.push_back(std::move(c));
        }
        return ok;
    }

    bool convert_archive(const std::string& input, const std::vector<uint8_t>& bytes) {
        // Both name one module, and a library's modules come from its members.
        if (!cl.module_name.empty())
            return fail(input,
                        "-n names one module: an archive's modules are named by its members");
        if (!cl.opt.entry.empty())
            return fail(input, "--entry marks one module's start: not for a library");
        const std::string out =
            cl.output.empty() ? host::elf_archive_library_name(input) : cl.output;
        if (!may_write(input, out)) return false;
        std::vector<converted> modules;
        if (!convert_members(input, bytes, modules)) return false;
        if (!write_library(input, out, modules)) return false;
        if (cl.verbose) {
            for (const converted& c : modules)
                for (const std::string& n : c.rep.notes)
                    con.out << c.label << ": " << n << "\n";
            con.out << input << " -> " << out << "\n";
        }
        return true;
    }

    bool write_library(const std::string& input, const std::string& out,
                       const std::vector<converted>& modules) {
        // The modules one after another in memory, read by the orderer and the library writer
        // as they read a file.
        std::vector<unsigned char> all;
        std::vector<uint64_t> pos;
        for (const converted& c : modules) {
            pos.push_back(all.size());
            all.insert(all.end(), c.bytes.begin(), c.bytes.end());
        }
        objfmt::stream in;
        in.open_bytes(std::move(all));

        // The order topo gives for these modules, members named as in the archive. The names
        // differ (their cut forms do), so item i of the orderer is module i.
        order::topo_input notes;
        order::order_result result;
        try {
            order::module_reader reader(notes, objfmt::ACCEPT_SMALL_LARGE);
            for (size_t i = 0; i < modules.size(); ++i)
                reader.read_module(in, pos[i], modules[i].member);
            reader.finish();
            result = order::order_of(notes);
        } catch (const order::read_failure& f) {
            return fail(input, f.message + f.file);
        }
        if (!result.failure.empty()) return fail(input, "no module order: " + result.failure);
        warn_of_cycles(input, result, modules);

        staged_output lib_out;
        if (!lib_out.create(out)) return fail(input, out + ": cannot write: " + host::error_text());
        lib::library_writer w;
        lib::write_result r = lib::begin_library(w, lib_out.file);
        for (const order::order_event& e : result.events) {
            if (e.kind != order::event_kind::WRITE || r != lib::write_result::OK) continue;
            objfmt::module_header h;
            if (objfmt::read_module_header(in, pos[e.item], objfmt::ACCEPT_SMALL_LARGE, h) !=
                objfmt::condition::OK)
                return fail(modules[e.item].label, "the converted module does not read back");
            r = lib::add_module(w, h, in, pos[e.item]);
            if (r != lib::write_result::OK) return fail(modules[e.item].label, library_failure(r));
        }
        if (r != lib::write_result::OK || !lib::finish_library(w) || !lib_out.commit())
            return fail(input, out + ": cannot write: " + host::error_text());
        return true;
    }

    // Members that refer to one another in a cycle cannot all come after their users: the
    // linker's single pass over the library may then miss one, where GNU ld searches the
    // archive again. Each cycle the order had to break is named.
    void warn_of_cycles(const std::string& input, const order::order_result& result,
                        const std::vector<converted>& modules) {
        std::string members;
        for (const order::order_event& e : result.events) {
            if (e.kind == order::event_kind::CYCLE_MEMBER)
                members += (members.empty() ? "" : ", ") + modules[e.item].member;
            if (e.kind != order::event_kind::FORCING) continue;
            con.err << input << ": warning: members " << members
                    << " refer to one another in a cycle; a single pass over the library may "
                       "miss one of them (name the library twice when linking)\n";
            members.clear();
        }
    }

    static std::string library_failure(lib::write_result r) {
        switch (r) {
        case lib::write_result::TOO_BIG: return "the library would grow past its largest size";
        case lib::write_result::NAME_TOO_LONG:
            return "a global name is longer than a library directory holds (" +
                   std::to_string(lib::MAX_DIRECTORY_NAME) + " characters)";
        case lib::write_result::BAD_MODULE: return "the converted module does not read back";
        case lib::write_result::WRITE_FAILED:
        case lib::write_result::OK: break;
        }
        return "cannot write the library: " + host::error_text();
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
