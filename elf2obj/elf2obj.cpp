#include "elf2obj/elf2obj.h"

#include <map>
#include <ostream>

#include "elf2obj/archive_input.h"
#include "elf2obj/command_line.h"
#include "elf2obj/elf_input.h"
#include "elf2obj/library_output.h"
#include "elf2obj/mapping.h"
#include "elfkit/failure.h"
#include "host/files.h"
#include "host/paths.h"
#include "host/staged_file.h"
#include "host/standard_options.h"
#include "objfmt/obj_writer.h"

namespace elf2obj {

namespace {

using elfkit::fail;

// Runs a reader that is not told its file's name, naming `file` in its failure.
template <class Read> auto reading(const std::string& file, Read read) {
    try {
        return read();
    } catch (elfkit::failure& f) {
        if (f.file.empty()) f.file = file;
        throw;
    }
}

// The bytes of a mapped module; `input` names the object in messages.
std::vector<uint8_t> module_bytes(const std::string& input, const objfmt::module_out& module) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!objfmt::write_module(module, bytes, why))
        fail(input, why + ": split the source into smaller files");
    return bytes;
}

struct converter {
    const command_line& cl;
    host::console& con;

    // A failure as elf2obj says it; the run goes on with the next input.
    void say(const elfkit::failure& f) { con.err << f.file << ": " << f.cause << "\n"; }

    // The output may take its name: it replaces no input, nor a device or a directory.
    void check_output(const std::string& input, const std::string& out) {
        if (host::names_one_of(out, cl.files))
            fail(input, "the output " + out + " would replace an input");
        if (!host::may_replace(out)) fail(input, out + ": " + host::NOT_REPLACEABLE);
    }

    // The module for one input, with the report's warnings and errors printed; false when
    // the mapping refused it. `input` names the object in messages ("lib.a(member.o)" for a
    // member).
    bool map_bytes(const std::string& input, const std::vector<uint8_t>& bytes,
                   const std::string& module_name, bool library_member, objfmt::module_out& module,
                   report& rep) {
        options opt = cl.opt;
        opt.module_name = module_name;
        opt.library_member = library_member;
        module = map_object(reading(input, [&] { return read_elf(bytes); }), opt, rep);
        for (const std::string& w : rep.warnings)
            con.err << input << ": warning: " << w << "\n";
        for (const std::string& e : rep.errors)
            con.err << input << ": " << e << "\n";
        return rep.errors.empty();
    }

    bool convert(const std::string& input) {
        try {
            return convert_file(input);
        } catch (const elfkit::failure& f) {
            say(f);
            return false;
        }
    }

    bool convert_file(const std::string& input) {
        std::vector<uint8_t> bytes;
        if (host::read_whole_file(input, UINT64_MAX, bytes) != host::whole_read::OK)
            fail(input, host::error_text());
        if (is_archive(bytes)) return convert_archive(input, bytes);
        const std::string out = cl.output.empty() ? host::elf_object_output_name(input) : cl.output;
        check_output(input, out);
        objfmt::module_out module;
        report rep;
        const std::string name =
            cl.module_name.empty() ? host::elf_module_name(input) : cl.module_name;
        if (!map_bytes(input, bytes, name, false, module, rep)) return false;
        const std::vector<uint8_t> written = module_bytes(input, module);
        host::staged_file file;
        if (!file.create(out) || !file.write(written) || !file.commit(false))
            fail(input, out + ": cannot write: " + host::error_text());
        if (cl.verbose) {
            for (const std::string& n : rep.notes)
                con.out << input << ": " << n << "\n";
            con.out << input << " -> " << out << "\n";
        }
        return true;
    }

    // ---- archives ----

    // Every member converted (all of them reported before giving up), each named by its
    // member name cut to 8; two members whose names meet there are refused.
    bool convert_members(const std::string& input, const std::vector<uint8_t>& archive,
                         std::vector<converted_member>& modules) {
        const std::vector<archive_member> members =
            reading(input, [&] { return read_archive(archive); });
        if (members.empty()) fail(input, "the archive holds no objects");
        bool ok = true;
        std::map<std::string, std::string> by_module_name;
        for (const archive_member& m : members) {
            try {
                const std::string name = host::elf_module_name(m.name);
                auto [at, fresh] = by_module_name.try_emplace(name, m.name);
                if (!fresh)
                    fail(input, "members " + at->second + " and " + m.name +
                                    " both have the module name '" + name + "'");
                converted_member c{input + "(" + m.name + ")", m.name, {}, {}};
                objfmt::module_out module;
                if (!map_bytes(c.label, m.bytes, name, true, module, c.rep)) {
                    ok = false;
                    continue;
                }
                c.bytes = module_bytes(c.label, module);
                modules.push_back(std::move(c));
            } catch (const elfkit::failure& f) {
                say(f);
                ok = false;
            }
        }
        return ok;
    }

    bool convert_archive(const std::string& input, const std::vector<uint8_t>& bytes) {
        // Both name one module, and a library's modules come from its members.
        if (!cl.module_name.empty())
            fail(input, "-n names one module: an archive's modules are named by its members");
        if (!cl.opt.entry.empty())
            fail(input, "--entry marks one module's start: not for a library");
        const std::string out =
            cl.output.empty() ? host::elf_archive_library_name(input) : cl.output;
        check_output(input, out);
        std::vector<converted_member> modules;
        if (!convert_members(input, bytes, modules)) return false;
        write_library(input, out, modules, con);
        if (cl.verbose) {
            for (const converted_member& c : modules)
                for (const std::string& n : c.rep.notes)
                    con.out << c.label << ": " << n << "\n";
            con.out << input << " -> " << out << "\n";
        }
        return true;
    }
};

} // namespace

int run(const std::vector<std::string>& args, host::console& con) {
    if (host::answer_standard_option(args, {"elf2obj", "", USAGE}, con)) return 0;
    std::string error;
    std::optional<command_line> cl = parse_command_line(args, error);
    if (!cl) {
        con.err << "elf2obj: " << error << "\n" << USAGE;
        return 1;
    }
    converter c{*cl, con};
    bool ok = true;
    for (const std::string& f : cl->files)
        ok = c.convert(f) && ok;
    return ok ? 0 : 1;
}

} // namespace elf2obj
